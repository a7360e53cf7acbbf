/*
 * Compares two texts byte by byte and, when they differ, reports the first differing offset with
 * the line around it quoted from each text.
 */
#include "support/golden.h"

#include <algorithm>

namespace kivo::testing_support {

namespace {

std::string lineAt(const std::string& text, size_t offset) {
    // Searching from offset - 1 makes an offset that lies on a line break count as part of the
    // line it ends. In "ab\ncd", offset 4 finds the break at 2 and gives "cd".
    const size_t begin = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const size_t start = begin == std::string::npos || offset == 0 ? 0 : begin + 1;
    const size_t end = text.find('\n', offset);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

::testing::AssertionResult sameText(const std::string& expected, const std::string& actual) {
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    // When one text is a prefix of the other, the loop stops here and the shorter size is
    // reported.
    const size_t limit = std::min(expected.size(), actual.size());
    size_t offset = 0;
    while (offset < limit && expected[offset] == actual[offset]) ++offset;
    const long line = std::count(expected.begin(), expected.begin() + static_cast<long>(offset), '\n') + 1;
    return ::testing::AssertionFailure()
           << "texts differ at byte " << offset << " (line " << line << ")\n  expected line: \""
           << lineAt(expected, offset) << "\"\n  actual line:   \"" << lineAt(actual, offset)
           << "\"\n  sizes: expected " << expected.size() << ", actual " << actual.size();
}

}  // namespace kivo::testing_support
