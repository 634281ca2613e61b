#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace testsupport {

TempDir::TempDir() {
    EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder";
}

}  // namespace testsupport

namespace testsupport {

db::Currency money(const char* text) {
    db::Currency c;
    EXPECT_TRUE(db::Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

}  // namespace testsupport
