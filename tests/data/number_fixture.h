// Helpers for the number tests: international settings with chosen marks
// and streams of text.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cstring>
#include <string>

#include "data/stream_fixture.h"
#include "gwapi.h"

namespace numbertest {

using streamtest::Stream;

// Replaces the international settings' number marks.
inline void set_marks(const char *symbol, const char *thousands, const char *decimal) {
    GWINTLFORMAT record{};
    std::strncpy(record.currencySymbol, symbol, 10);
    std::strncpy(record.thousandSeparator, thousands, 10);
    std::strncpy(record.decimalSeparator, decimal, 10);
    ASSERT_EQ(GWPlatSetIntlFormat(&record), 0u);
}

// A numeric of precision and scale holding `digits` (most significant
// first, one per place of the precision) and a sign.
inline GWNUMERIC numeric(int precision, int scale, const std::string &digits, bool negative = false) {
    GWNUMERIC n{};
    EXPECT_EQ(GWNumericCreate(&n, precision, scale), 0u);
    EXPECT_EQ(digits.size(), size_t(precision));
    for (size_t i = 0; i < digits.size() && i < 88; ++i) {
        const int d = digits[i] - '0';
        n.digits[i / 2] |= static_cast<uint8_t>(i % 2 ? d : d << 4);
    }
    n.sign = negative ? 1 : 0;
    return n;
}

// The record's digits as text, one per place of its precision.
inline std::string digits(const GWNUMERIC &n) {
    std::string out;
    for (int i = 0; i < n.precision; ++i) {
        const int b = n.digits[i / 2];
        out += static_cast<char>('0' + (i % 2 ? b & 0xF : b >> 4));
    }
    return out;
}

// The runtime's settings with "$", "," and "." unless a test changes them.
class NumberTest : public ::testing::Test {
protected:
    void SetUp() override { set_marks("$", ",", "."); }
};

}  // namespace numbertest
