// Currency arithmetic, conversion from and to floats, and the text parser.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "data/number_fixture.h"

using namespace numbertest;

namespace {

// Amounts are whole counts of ten-thousandths, so 15000 stands for 1.5. Saturated results stop at
// kMax or -kMax, a symmetric range, which leaves INT64_MIN as a possible operand but not as a
// result.
constexpr int64_t kMax = INT64_MAX;

// Status 0 goes with an exact result and 12801 with a saturated one. A result that lands exactly
// on a limit, such as INT64_MIN + 1, is still exact.
struct ArithCase {
    int64_t a, b, expected;
    GWSTATUS status;
};

TEST(CurrencyArithmetic, AddSaturatesTowardTheTrueSign) {
    const ArithCase cases[] = {
        {15000, 5, 15005, 0},
        {-5, 5, 0, 0},
        {kMax, 1, kMax, 12801},
        {-kMax, -1, -kMax, 12801},  // INT64_MIN is never produced
        {-kMax, -kMax, -kMax, 12801},
        {INT64_MIN, -1, -kMax, 12801},  // a raw INT64_MIN operand does not trap
        {INT64_MIN, 1, -kMax, 0},
        {kMax, -kMax, 0, 0},
    };
    for (const auto &c : cases) {
        // 77 is expected by no row, so a call that leaves the result unwritten fails the check
        // below.
        GWCURRENCY r = 77;
        EXPECT_EQ(GWCurrencyAdd(&r, &c.a, &c.b), c.status) << c.a << " + " << c.b;
        EXPECT_EQ(r, c.expected) << c.a << " + " << c.b;
    }
}

// The second operand can't simply be negated and added, because -INT64_MIN does not fit in 64
// bits. 0 - INT64_MIN is 2^63, one past kMax, and saturates; -1 - INT64_MIN is exactly kMax and
// succeeds.
TEST(CurrencyArithmetic, SubtractSaturatesTowardTheFirstOperand) {
    const ArithCase cases[] = {
        {15000, 5, 14995, 0},
        {kMax, -1, kMax, 12801},
        {-kMax, 1, -kMax, 12801},
        {-2, kMax, -kMax, 12801},  // the exact result is INT64_MIN
        {0, INT64_MIN, kMax, 12801},
        {-1, INT64_MIN, kMax, 0},
        {5, 5, 0, 0},
    };
    for (const auto &c : cases) {
        GWCURRENCY r = 77;
        EXPECT_EQ(GWCurrencySubtract(&r, &c.a, &c.b), c.status) << c.a << " - " << c.b;
        EXPECT_EQ(r, c.expected) << c.a << " - " << c.b;
    }
}

// The result pointer may equal either operand or both, so both must be read before the result is
// written. The values build on each other: 10 + 3 is 13, 13 - 3 is 10, 13 + 13 is 26.
TEST(CurrencyArithmetic, ResultMayBeAnOperand) {
    GWCURRENCY a = 10, b = 3;
    EXPECT_EQ(GWCurrencyAdd(&a, &a, &b), 0u);
    EXPECT_EQ(a, 13);
    EXPECT_EQ(GWCurrencySubtract(&b, &a, &b), 0u);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(GWCurrencyAdd(&a, &a, &a), 0u);
    EXPECT_EQ(a, 26);
}

TEST(CurrencyArithmetic, NullsAndCompare) {
    GWCURRENCY a = 1, b = 2, r = 9;
    EXPECT_EQ(GWCurrencyAdd(nullptr, &a, &b), 12805u);
    EXPECT_EQ(GWCurrencyAdd(&r, nullptr, &b), 12805u);
    EXPECT_EQ(GWCurrencySubtract(&r, &a, nullptr), 12805u);
    // A null operand is refused before the result is touched, so r keeps its 9.
    EXPECT_EQ(r, 9);

    GWINT order = 5;
    // The order pointer is checked before the operands: with all three null the answer is 12302,
    // not 12805. With an order pointer and a null operand, the order is set to 0.
    EXPECT_EQ(GWCurrencyCompare(&a, &b, nullptr), 12302u);
    EXPECT_EQ(GWCurrencyCompare(nullptr, nullptr, nullptr), 12302u);
    EXPECT_EQ(GWCurrencyCompare(nullptr, &b, &order), 12805u);
    EXPECT_EQ(order, 0);
    // All 36 pairs are compared. Taking the sign of x - y would overflow for pairs such as
    // INT64_MIN and kMax.
    const int64_t values[] = {INT64_MIN, -kMax, -1, 0, 1, kMax};
    for (int64_t x : values)
        for (int64_t y : values) {
            ASSERT_EQ(GWCurrencyCompare(&x, &y, &order), 0u);
            EXPECT_EQ(order, x < y ? -1 : (x > y ? 1 : 0)) << x << " vs " << y;
        }
}

TEST(CurrencyRecords, ClearAndCopy) {
    GWCURRENCY a = 42, b = 7;
    GWCurrencyCopy(&b, &a);
    EXPECT_EQ(b, 42);
    // A null source clears the destination. A null destination is simply ignored, which the last
    // two calls show by returning.
    GWCurrencyCopy(&b, nullptr);
    EXPECT_EQ(b, 0);
    GWCurrencyClear(&a);
    EXPECT_EQ(a, 0);
    GWCurrencyClear(nullptr);
    GWCurrencyCopy(nullptr, &a);
}

struct FloatCase {
    double value;
    int64_t expected;
    GWSTATUS status;
};

// The value is multiplied by 10000 as a double and the product is rounded, so a tie is judged on
// the product and not on the decimal text. -0.00015 looks like a tie that would go to -2, but its
// product falls just short of -1.5 and gives -1.
TEST(CurrencyFloat, FromFloatRoundsHalfToEvenAndSaturates) {
    const FloatCase cases[] = {
        {1.23456, 12346, 0},
        {0.00025, 2, 0},       // scaled exactly 2.5
        {3.00005, 30000, 0},   // scaled exactly 30000.5
        {0.00035, 4, 0},       // scaled exactly 3.5
        {0.00004, 0, 0},
        {-0.00005, 0, 0},      // a tie to the even zero, not a sign disagreement
        {-0.00025, -2, 0},
        {-0.00015, -1, 0},  // scaled -1.4999999999999998
        {-1.5, -15000, 0},
        {1e300, kMax, 12801},
        {-1e300, -kMax, 12801},
        {922337203685477.0, 9223372036854769664, 0},  // the product rounded to a double
        {0x1p63 / 10000.0, kMax, 12801},
        {std::numeric_limits<double>::infinity(), kMax, 12801},
        {-std::numeric_limits<double>::infinity(), -kMax, 12801},
        {-0.0, 0, 0},
    };
    for (const auto &c : cases) {
        GWCURRENCY r = 77;
        EXPECT_EQ(GWCurrencyFromFloat(&r, &c.value), c.status) << c.value;
        EXPECT_EQ(r, c.expected) << c.value;
    }
}

TEST(CurrencyFloat, NaNIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    GWCURRENCY r = 77;
    EXPECT_EQ(GWCurrencyFromFloat(&r, &nan), 12805u);
    // NaN clears the result as well as failing, unlike a null operand in the arithmetic calls,
    // which leaves it alone.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(GWCurrencyFromFloat(&r, nullptr), 12805u);
    EXPECT_EQ(GWCurrencyFromFloat(nullptr, &nan), 12805u);
}

TEST(CurrencyFloat, ToFloat) {
    const int64_t values[] = {15000, -5, 0, kMax, INT64_MIN};
    for (int64_t c : values) {
        double f = 1;
        ASSERT_EQ(GWFloatFromCurrency(&f, &c), 0u);
        // Exact equality is intended: the amount becomes a double first and is then divided once.
        // Multiplying by 0.0001 instead could differ in the last bit.
        EXPECT_EQ(f, static_cast<double>(c) / 10000.0);
    }
    double f = 1;
    // A null amount answers 12804 here, where the opposite direction answers 12805 for a null
    // float, and the result is cleared to 0.
    EXPECT_EQ(GWFloatFromCurrency(&f, nullptr), 12804u);
    EXPECT_EQ(f, 0.0);
}

struct ParseCase {
    const char *text;
    int64_t expected;
    GWSTATUS status;
};

// SetUp puts "$", "," and "." back before each test, so a test may change the marks without
// restoring them.
class CurrencyParse : public NumberTest {
protected:
    void check(const ParseCase &c, uint32_t format = GWSTREAMFMT_VMBCS) {
        std::string text = c.text;
        if (format == GWSTREAMFMT_UNICODE) text = streamtest::ucs2(text);
        Stream s(format, text);
        GWCURRENCY r = 77;
        EXPECT_EQ(GWCurrencyFromStream(&r, s.get()), c.status) << '"' << c.text << '"';
        EXPECT_EQ(r, c.expected) << '"' << c.text << '"';
    }
};

// Blank text is a valid zero, but text with other characters and no digit is refused. Text after
// the number is ignored. Surplus decimals are cut and not rounded: 12.34567 gives 123456, where
// rounding would give 123457.
TEST_F(CurrencyParse, Table) {
    const ParseCase cases[] = {
        {"(1,234.5)", -12345000, 0},
        {"$12.34567", 123456, 0},  // the fifth decimal is dropped
        {"12abc", 120000, 0},
        {"abc", 0, 12805},
        {"", 0, 0},
        {" \t\r\n", 0, 0},
        {"922337203685477.5807", kMax, 0},
        {"922337203685477.5808", kMax, 12801},
        {"-922337203685477.5807", -kMax, 0},
        {"-922337203685477.5808", -kMax, 12801},
        {"99999999999999999999999", kMax, 12801},
        {"  -$5", 0, 12805},  // the symbol comes before the sign
        {"$-5", -50000, 0},
        {"(-5)", 50000, 0},  // a minus inside parentheses inverts back
        {"+7", 70000, 0},
        {".5", 5000, 0},
        {"-.5", -5000, 0},
        {".", 0, 12805},
        {"-", 0, 12805},
        {"1,2,3", 1230000, 0},
        {"1.2,3", 12300, 0},  // thousands separators are skipped anywhere
        {"5.", 50000, 0},
    };
    for (const auto &c : cases) check(c);
}

// Zero-padded amounts are common: padding does not count toward the digit
// limit, only the value does.
TEST_F(CurrencyParse, LeadingZerosDoNotOverflow) {
    const std::string zeros(100, '0');
    const ParseCase cases[] = {
        {"0000000000000001", 10000, 0},
        {"00000000000000000000922337203685477.5807", kMax, 0},
        {"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001.25", 12500, 0},
    };
    for (const auto &c : cases) check(c);
    // The limit still applies once the padding is skipped: the 1 followed by a hundred zeros
    // saturates.
    const std::string big = zeros + "1" + zeros;
    check({big.c_str(), kMax, 12801});
}

// "1.2.3" has one value only: the second separator ends the number.
TEST_F(CurrencyParse, SecondDecimalSeparatorEndsTheNumber) {
    check({"1.2.3", 12000, 0});
    // The digits after the second separator must not join the fraction; if they did, the result
    // would be 12345 instead of 12000.
    check({"1.2.34567.8", 12000, 0});
}

// The roles of comma and point are swapped, so "1.5" reads as 15 and gives 150000. A partial
// symbol such as "EU" is not skipped, and the text is refused.
TEST_F(CurrencyParse, OtherMarks) {
    set_marks("EUR", ".", ",");
    const ParseCase cases[] = {
        {"EUR1.234,5", 12345000, 0},
        {"EU1", 0, 12805},
        {"1,5", 15000, 0},
        {"1.5", 150000, 0},
        {",25", 2500, 0},
    };
    for (const auto &c : cases) check(c);
}

TEST_F(CurrencyParse, EmptyMarksNeverMatch) {
    set_marks("", "", ".");
    // The space ends the number, so only the 1 before it counts.
    check({"1 234", 10000, 0});
    check({"12.5", 125000, 0});
    set_marks("", "", "");
    check({"12.5", 120000, 0});
    check({".5", 0, 12805});
}

// A separator must match as a whole: "1<." holds just two of its three characters, so the number
// ends after the 1.
TEST_F(CurrencyParse, MultiByteDecimalSeparator) {
    set_marks("$", "'", "<.>");
    check({"1'000<.>25", 10002500, 0});
    check({"<.>5", 5000, 0});
    check({"1<.", 10000, 0});
}

// This fixture sets the marks but starts no runtime, so the test pairs GWSystemInit and
// GWSystemTerm itself.
TEST_F(CurrencyParse, UnicodeTextIsConvertedFirst) {
    ASSERT_EQ(GWSystemInit(0), 0u);  // translation needs the runtime
    check({"(12.5)", -125000, 0}, GWSTREAMFMT_UNICODE);
    GWSystemTerm();
}

TEST_F(CurrencyParse, NullsAndMissingSettings) {
    Stream s(GWSTREAMFMT_VMBCS, "1");
    GWCURRENCY r = 5;
    EXPECT_EQ(GWCurrencyFromStream(&r, nullptr), 12805u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(GWCurrencyFromStream(nullptr, s.get()), 12805u);
}

// Plain TEST and not TEST_F, so no marks are set first. The test needs a process in which no
// international settings are in place.
TEST(CurrencyParseWithoutSettings, Answers532) {
    Stream s(GWSTREAMFMT_VMBCS, "1");
    GWCURRENCY r = 5;
    EXPECT_EQ(GWCurrencyFromStream(&r, s.get()), 532u);
    EXPECT_EQ(r, 0);
}

TEST_F(CurrencyParse, IgnoresTheProcessLocale) {
    // Only the C and POSIX locales may exist; the parser must not ask either.
    std::setlocale(LC_ALL, "");
    check({"3.25", 32500, 0});
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
