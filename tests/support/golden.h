// Golden-text comparison that reports the first differing line and byte.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kivo::testing_support {

::testing::AssertionResult sameText(const std::string& expected, const std::string& actual);

}  // namespace kivo::testing_support
