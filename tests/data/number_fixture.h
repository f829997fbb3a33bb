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

// The runtime's settings with "$", "," and "." unless a test changes them.
class NumberTest : public ::testing::Test {
protected:
    void SetUp() override { set_marks("$", ",", "."); }
};

}  // namespace numbertest
