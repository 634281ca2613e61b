#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace testsupport {

TempDir::TempDir() {
    EXPECT_TRUE(dir_.isValid()) << "cannot create a temporary folder";
}

}  // namespace testsupport
