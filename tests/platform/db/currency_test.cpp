#include "platform/db/currency.h"

#include <gtest/gtest.h>

TEST(Currency, Placeholder) { EXPECT_EQ(db::Currency::fromRaw(1).raw(), 1); }
