// MATH_NUMERIC, JDEDATE and text utilities of libjdel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "jdel.h"

namespace {

// Tests the value types that carry numbers and dates, and the text helpers beside them. Most
// number tests go through two helpers: parsed turns text into a record that was filled with junk
// bytes beforehand, so a field left unset shows up, and formatted turns it back and checks the
// length. Functions report through return codes, and several tests also check what is left in the
// output after a failure.
MATH_NUMERIC parsed(const char *text) {
    MATH_NUMERIC m;
    memset(&m, 0x55, sizeof m);
    EXPECT_EQ(ParseNumericString(&m, text), MN_OK) << text;
    return m;
}

// The buffer is 8 bytes longer than the documented bound and filled with X, so a text that is too
// long is caught by the length check and does not overrun the array at once.
std::string formatted(const MATH_NUMERIC &m) {
    char buf[MN_TEXT_MAX + 8];
    memset(buf, 'X', sizeof buf);
    EXPECT_EQ(FormatMathNumeric(buf, &m), MN_OK);
    EXPECT_LT(strlen(buf), size_t(MN_TEXT_MAX));
    return buf;
}

// Formatting keeps the decimals as they were entered, so "12.5000" does not shrink to "12.5".
// Leading zeros, blanks around the number and a plus sign are dropped, and negative zero loses its
// sign.
TEST(Values, ParseAndFormatRoundTrip) {
    struct Case { const char *in, *out; int decimals; } cases[] = {
        {"0", "0", 0},
        {"12.5", "12.5", 1},
        {"12.5000", "12.5000", 4},
        {"  -7 ", "-7", 0},
        {"+3.25", "3.25", 2},
        {"-0.005", "-0.005", 3},
        {"-0", "0", 0},
        {".5", "0.5", 1},
        {"5.", "5", 0},
        {"00042", "42", 0},
        {"99999999999999999999999999999999", "99999999999999999999999999999999", 0},
        {"-0.00000000000000000000000000000001", "-0.00000000000000000000000000000001", 32},
    };
    for (auto &c : cases) {
        MATH_NUMERIC m = parsed(c.in);
        EXPECT_EQ(formatted(m), c.out) << c.in;
        EXPECT_EQ(int(m.decimals), c.decimals) << c.in;
        // Even zero has a length of at least 1, because a length of 0 marks a number without a
        // value (see BlankTextCarriesNoValue).
        EXPECT_GE(int(m.length), 1) << c.in;
    }
}

TEST(Values, LongestTextFitsTheBound) {
    MATH_NUMERIC m = parsed("-0.12345678901234567890123456789012");
    std::string text = formatted(m);
    // A sign, "0." and 32 decimals make 35 characters, and with the terminator 36, which has to
    // equal the bound exactly.
    EXPECT_EQ(text.size() + 1, size_t(MN_TEXT_MAX));
}

TEST(Values, ParseRejects) {
    struct Case { const char *in; int rc; } cases[] = {
        {"1x", MN_INVALID}, {"--1", MN_INVALID}, {"1.2.3", MN_INVALID}, {".", MN_INVALID},
        {"-", MN_INVALID}, {"1 2", MN_INVALID}, {"1e5", MN_INVALID},
        {"123456789012345678901234567890123", MN_OVERFLOW},
        {"1.00000000000000000000000000000000", MN_OVERFLOW},
    };
    for (auto &c : cases) {
        // A fresh 77 for each case, so that a record changed by one failed parse cannot hide
        // behind the next.
        MATH_NUMERIC m = parsed("77");
        EXPECT_EQ(ParseNumericString(&m, c.in), c.rc) << c.in;
        EXPECT_EQ(formatted(m), "77") << "a failed parse leaves the value: " << c.in;
    }
    MATH_NUMERIC m;
    EXPECT_EQ(ParseNumericString(nullptr, "1"), MN_FAILED);
    EXPECT_EQ(ParseNumericString(&m, nullptr), MN_FAILED);
}

// Blank text is accepted but gives length 0, unlike "0". Both are formatted as "0", so only the
// length tells them apart.
TEST(Values, BlankTextCarriesNoValue) {
    MATH_NUMERIC m = parsed("5");
    EXPECT_EQ(ParseNumericString(&m, "   "), MN_OK);
    EXPECT_EQ(int(m.length), 0);
    EXPECT_EQ(formatted(m), "0");
    MATH_NUMERIC z;
    // Filling the record first makes the comparison prove that every byte is cleared, not just the
    // fields in use.
    memset(&z, 0x7f, sizeof z);
    ZeroMathNumeric(&z);
    MATH_NUMERIC zero{};
    EXPECT_EQ(memcmp(&z, &zero, sizeof z), 0);
}

// Every defect is applied to a freshly parsed 1, so just one rule is broken at a time: digits
// only, a terminated digit field, decimals within range, and a permitted sign. A stored '+' is
// refused although the parser accepts a plus sign in text.
TEST(Values, FormatRejectsMalformedRecords) {
    MATH_NUMERIC m = parsed("1");
    m.digits[0] = 'a';
    char buf[MN_TEXT_MAX];
    EXPECT_EQ(FormatMathNumeric(buf, &m), MN_INVALID);
    m = parsed("1");
    memset(m.digits, '1', sizeof m.digits);  // not terminated
    EXPECT_EQ(FormatMathNumeric(buf, &m), MN_INVALID);
    m = parsed("1");
    m.decimals = 40;
    EXPECT_EQ(FormatMathNumeric(buf, &m), MN_INVALID);
    m = parsed("1");
    m.sign = '+';
    EXPECT_EQ(FormatMathNumeric(buf, &m), MN_INVALID);
    EXPECT_EQ(FormatMathNumeric(nullptr, &m), MN_FAILED);
    EXPECT_EQ(FormatMathNumeric(buf, nullptr), MN_FAILED);
}

// The result is written even when the code is MN_OVERFLOW. A fraction is cut towards zero, so
// -12.5 gives -12, and a number out of range gives the nearest limit. The fraction counts only if
// it is not zero: 12.000 converts without complaint.
TEST(Values, ToLong) {
    struct Case { const char *in; int32_t out; int rc; } cases[] = {
        {"12", 12, MN_OK},
        {"12.5", 12, MN_OVERFLOW},
        {"-12.5", -12, MN_OVERFLOW},
        {"12.000", 12, MN_OK},
        {"2147483647", INT32_MAX, MN_OK},
        {"-2147483648", INT32_MIN, MN_OK},
        {"2147483648", INT32_MAX, MN_OVERFLOW},
        {"-99999999999999999999", INT32_MIN, MN_OVERFLOW},
    };
    for (auto &c : cases) {
        MATH_NUMERIC m = parsed(c.in);
        int32_t v = 7;
        EXPECT_EQ(MathNumericToLong(&m, &v), c.rc) << c.in;
        EXPECT_EQ(v, c.out) << c.in;
    }
    // A record of zeros, the form without a value, converts to 0 and is no error.
    MATH_NUMERIC none{};
    int32_t v = 7;
    EXPECT_EQ(MathNumericToLong(&none, &v), MN_OK);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(MathNumericToLong(nullptr, &v), MN_FAILED);
}

TEST(Values, FromLongAndCopy) {
    // INT32_MIN is included because its positive counterpart does not fit in 32 bits, so simply
    // negating it would overflow.
    for (int32_t v : {0, 1, -1, INT32_MAX, INT32_MIN}) {
        MATH_NUMERIC m, c;
        ASSERT_EQ(LongToMathNumeric(v, &m), MN_OK);
        EXPECT_GE(int(m.length), 1);
        MathCopy(&c, &m);
        EXPECT_EQ(formatted(c), std::to_string(v));
    }
    EXPECT_EQ(LongToMathNumeric(1, nullptr), MN_FAILED);
}

// The difference is the second date minus the first, in days. From 28 February to 1 March 2024 it
// is 2 because of the leap day, while 28 February 2023 to 2024 is 365, as the leap day comes
// later. A null date counts as earlier than a real one and equal to another null.
TEST(Values, Dates) {
    JDEDATE none{0, 0, 0}, a{2024, 2, 28}, b{2024, 3, 1}, c{2023, 2, 28};
    EXPECT_TRUE(IsJDEDATENull(&none));
    EXPECT_TRUE(IsJDEDATENull(nullptr));
    EXPECT_FALSE(IsJDEDATENull(&a));
    EXPECT_EQ(DateDifference(&a, &b), 2);  // leap year
    EXPECT_EQ(DateDifference(&b, &a), -2);
    EXPECT_EQ(DateDifference(&c, &a), 365);
    EXPECT_GT(DateDifference(&none, &c), 0);
    EXPECT_LT(DateDifference(&c, &none), 0);
    EXPECT_EQ(DateDifference(&none, &none), 0);
    JDEDATE min{1, 1, 1}, max{9999, 12, 31};
    EXPECT_EQ(DateDifference(&min, &max), 3652058);
}

TEST(Values, TodayOverride) {
    setenv("OW_STANDIN_TODAY", "2024-02-29", 1);
    JDEDATE d{};
    JDEDATEToday(&d);
    EXPECT_EQ(int(d.nYear), 2024);
    EXPECT_EQ(int(d.nMonth), 2);
    EXPECT_EQ(int(d.nDay), 29);
    // A malformed override is no error to the caller, who still receives a usable date.
    setenv("OW_STANDIN_TODAY", "garbage", 1);
    JDEDATEToday(&d);
    EXPECT_GE(int(d.nYear), 2024);
}

// The size passed is that of the whole buffer, terminator included. With 11 bytes, "AB" is
// followed by 8 blanks and a zero, and a longer text is cut to 10 characters.
TEST(Values, StringUtilities) {
    char buf[11];
    memset(buf, 'X', sizeof buf);
    jdeStrcpyFillAndTerminate(buf, "F4311", sizeof buf, 0);
    EXPECT_STREQ(buf, "F4311");
    EXPECT_EQ(memcmp(buf, "F4311\0\0\0\0\0\0", 11), 0);
    jdeStrcpyFillAndTerminate(buf, "AB", sizeof buf, ' ');
    EXPECT_STREQ(buf, "AB        ");
    jdeStrcpyFillAndTerminate(buf, "ABCDEFGHIJKLMNOP", sizeof buf, 0);
    EXPECT_STREQ(buf, "ABCDEFGHIJ");
    char s[] = "name   ";
    EXPECT_STREQ(jdeStripTrailingBlanks(s), "name");
    EXPECT_TRUE(jdeIsBlankOrNull(nullptr));
    EXPECT_TRUE(jdeIsBlankOrNull(""));
    EXPECT_TRUE(jdeIsBlankOrNull("   "));
    EXPECT_FALSE(jdeIsBlankOrNull(" x "));
}

TEST(Values, ComputerNameIsCutAndTerminated) {
    setenv("OW_STANDIN_COMPUTER", "A-VERY-LONG-COMPUTER-NAME", 1);
    char buf[16];
    memset(buf, 'X', sizeof buf);
    // The size 15 also includes the terminator, so 14 characters of the name remain. The buffer
    // has one byte more than is announced, and its X must survive.
    EXPECT_EQ(GetLocalComputerName(buf, 15), 1);
    EXPECT_STREQ(buf, "A-VERY-LONG-CO");
    EXPECT_EQ(buf[15], 'X');
}

}  // namespace
