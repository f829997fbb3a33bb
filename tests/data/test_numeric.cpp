// Packed decimals: validity, creation, comparison, addition, subtraction,
// the parser and float conversion.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "data/number_fixture.h"

using namespace numbertest;

namespace {

// Runs decimal records of a given precision and scale through creation, comparison, arithmetic,
// parsing and float conversion, and checks digits, sign and status. A record holds precision
// digits, the last of which stands at 10^-scale. Results are cut to the target's scale without
// rounding, and one too large for the target fills it with nines and answers 12801. Targets are
// filled with a visible pattern first, so that a call that writes nothing can be told from one
// that writes zeros. A record cleared to zeros counts as not yet created, and the first operation
// that uses it sets it up.
GWNUMERIC zero_filled() {
    GWNUMERIC n;
    std::memset(&n, 0xAB, sizeof n);
    GWNumericClear(&n);
    return n;
}

TEST(NumericCreate, Table) {
    struct Case {
        int precision, scale;
        GWSTATUS status;
        // Only looked at when the status is 0. It differs from scale in one row: a scale of
        // 0x7FFFFFFF is accepted and stored as 0.
        int storedScale;
    } cases[] = {
        {89, 0, 12806, 0},   {10, 0x7FFFFFFF, 0, 0}, {88, -40, 12806, 0}, {0, 0, 0, 0},
        {-1, 0, 12806, 0},   {5, 127, 0, 127},       {0, -127, 0, -127},  {1, -126, 0, -126},
        {1, -127, 12806, 0}, {5, 128, 12806, 0},     {5, -128, 12806, 0}, {88, 44, 0, 44},
    };
    for (const auto &c : cases) {
        GWNUMERIC n;
        // The record starts as garbage, so the fields and digits checked below must have been
        // written by the create call.
        std::memset(&n, 0xAB, sizeof n);
        EXPECT_EQ(GWNumericCreate(&n, c.precision, c.scale), c.status) << c.precision << "," << c.scale;
        if (c.status == 0) {
            EXPECT_EQ(n.precision, c.precision);
            EXPECT_EQ(n.scale, c.storedScale);
            EXPECT_EQ(n.sign, 0);
            EXPECT_EQ(n.valid, 0x80);
            EXPECT_EQ(digits(n), std::string(size_t(c.precision), '0'));
        }
    }
    EXPECT_EQ(GWNumericCreate(nullptr, 1, 0), 12806u);
}

// A record whose top digit would stand above 10^126 is refused by every
// operation, so arithmetic never leaves its work area.
TEST(NumericValidity, TopDigitAboveTheWorkAreaIsInvalid) {
    GWNUMERIC bad{};
    bad.valid = 0x80;
    bad.precision = 88;
    // 88 digits ending at 10^100 would put the top digit at 10^187.
    bad.scale = -100;
    std::memset(bad.digits, 0x99, sizeof bad.digits);
    GWNUMERIC ok = numeric(2, 0, "12");
    GWNUMERIC r{};
    GWINT order = 7;
    EXPECT_EQ(GWNumericAdd(&r, &bad, &ok), 12806u);
    // Here the bad record is the target. Its precision and scale decide where the sum is stored,
    // so it is checked like an operand.
    EXPECT_EQ(GWNumericAdd(&bad, &ok, &ok), 12806u);
    EXPECT_EQ(GWNumericSubtract(&r, &ok, &bad), 12806u);
    EXPECT_EQ(GWNumericCompare(&bad, &ok, &order), 12806u);
    // A failed comparison sets the order to 0, which is also the answer for equal numbers, so
    // callers must look at the status first.
    EXPECT_EQ(order, 0);
    // The getters return no status. An invalid record answers 0, the same as a valid one with
    // precision 0.
    EXPECT_EQ(GWNumericGetPrecision(&bad), 0);
    EXPECT_EQ(GWNumericGetScale(&bad), 0);
    double f = 1;
    EXPECT_EQ(GWFloatFromNumeric(&f, &bad), 12806u);
    // The same shape one place lower is valid: 10^126 is the highest place.
    bad.scale = -39;
    // 88 digits with the last at 10^39 put the top one at 39 + 87 = 126.
    EXPECT_EQ(GWNumericGetPrecision(&bad), 88);
}

TEST(NumericValidity, OtherInvalidHeaders) {
    GWNUMERIC n = numeric(3, 0, "123");
    // Each check starts from a fresh copy of a valid record and spoils one field, so the refusal
    // can be traced to that field.
    GWNUMERIC copy = n;
    copy.valid = 0x81;
    EXPECT_EQ(GWNumericGetPrecision(&copy), 0);
    copy = n;
    copy.precision = 89;
    EXPECT_EQ(GWNumericGetPrecision(&copy), 0);
    copy = n;
    copy.scale = -128;
    EXPECT_EQ(GWNumericGetScale(&copy), 0);
    copy = n;
    copy.valid = 0;  // header 03 00 00 00 is neither created nor zero-filled
    EXPECT_EQ(GWNumericGetPrecision(&copy), 0);
    EXPECT_EQ(GWNumericGetPrecision(nullptr), 0);
}

TEST(NumericValidity, ZeroFilledBecomesAnInitialisedZero) {
    GWNUMERIC n = zero_filled();
    // Asking for the scale writes to the record: it becomes a zero with precision 88 and scale 44.
    // A getter therefore can't be used on a zero-filled record that must stay unchanged.
    EXPECT_EQ(GWNumericGetScale(&n), 44);
    EXPECT_EQ(n.precision, 88);
    EXPECT_EQ(n.valid, 0x80);
    EXPECT_EQ(digits(n), std::string(88, '0'));

    GWNUMERIC a = zero_filled(), b = numeric(3, 1, "125");
    GWNUMERIC r = zero_filled();
    ASSERT_EQ(GWNumericAdd(&r, &a, &b), 0u);
    EXPECT_EQ(a.valid, 0x80);  // the operand is left initialised
    EXPECT_EQ(r.precision, 88);
    EXPECT_EQ(r.scale, 44);
    // With scale 44 there are 44 digits on each side of the point. 12.5 is 42 zeros and 12 before
    // it, then 5 and 43 zeros.
    EXPECT_EQ(digits(r), std::string(42, '0') + "125" + std::string(43, '0'));
}

// The second operand of a subtraction is made ready before its sign is
// inverted, so a zero-filled one works.
TEST(NumericValidity, ZeroFilledSecondOperandOfSubtract) {
    GWNUMERIC a = numeric(2, 0, "12"), b = zero_filled();
    // A 3-digit target of its own, so the result is not stored with the 88 digits that b takes on
    // when it is set up.
    GWNUMERIC r = numeric(3, 0, "000");
    ASSERT_EQ(GWNumericSubtract(&r, &a, &b), 0u);
    EXPECT_EQ(digits(r), "012");
    EXPECT_EQ(r.sign, 0);
    ASSERT_EQ(GWNumericSubtract(&r, &b, &a), 0u);
    // 0 - 12 has the same digits as 12 - 0. The sign is kept apart from them, so it is checked
    // separately.
    EXPECT_EQ(digits(r), "012");
    EXPECT_EQ(r.sign, 1);
}

TEST(NumericRecords, ClearAndCopy) {
    GWNUMERIC a = numeric(3, 1, "125", true), b{};
    GWNumericCopy(&b, &a);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Copying from null clears the target and does not keep the old contents.
    GWNumericCopy(&b, nullptr);
    EXPECT_EQ(b.precision, 0);
    EXPECT_EQ(b.valid, 0);
    // These two calls have nothing to check afterwards; they must simply return when the target is
    // null.
    GWNumericClear(nullptr);
    GWNumericCopy(nullptr, &a);
}

// The two sides may differ in precision and scale. expected is -1, 0 or 1 for a against b.
struct CompareCase {
    GWNUMERIC a, b;
    int expected;
};

TEST(NumericCompare, Table) {
    // Values are compared by place, not digit by digit as stored: 1.50 equals 1.5, and 123 with
    // scale -2 equals 12300. Zero keeps its sign, so -0 is less than +0, while a record without
    // digits equals a plain zero.
    const CompareCase cases[] = {
        {numeric(3, 2, "150"), numeric(2, 1, "15"), 0},
        {numeric(3, -2, "123"), numeric(5, 0, "12300"), 0},
        {numeric(1, 0, "0", true), numeric(1, 0, "0"), -1},  // -0 < +0
        {numeric(1, 0, "0"), numeric(1, 0, "0", true), 1},
        {numeric(3, 0, "001", true), numeric(3, 0, "002", true), 1},
        {numeric(3, 5, "123"), numeric(1, 3, "1"), 1},  // 0.00123 vs 0.001
        {numeric(2, 0, "99"), numeric(3, 1, "991"), -1},
        {numeric(0, 0, ""), numeric(1, 1, "0"), 0},
    };
    // Each case is copied, because an operation may write to its operands, as it does when one is
    // zero-filled.
    for (auto c : cases) {
        GWINT order = 9;
        ASSERT_EQ(GWNumericCompare(&c.a, &c.b, &order), 0u);
        EXPECT_EQ(order, c.expected) << digits(c.a) << " vs " << digits(c.b);
    }
    GWNUMERIC a = numeric(1, 0, "1");
    EXPECT_EQ(GWNumericCompare(&a, &a, nullptr), 12302u);
    GWINT order = 9;
    EXPECT_EQ(GWNumericCompare(nullptr, &a, &order), 12806u);
    EXPECT_EQ(order, 0);
}

// precision and scale describe the target, not the operands, and sum holds the digits as the
// target stores them.
struct AddCase {
    GWNUMERIC a, b;
    int precision, scale;
    const char *sum;
    bool negative;
    GWSTATUS status;
};

TEST(NumericAdd, Table) {
    // Fit is judged on the sum and not on the operands: -100 + 1 fits two digits, 99 + 99 does not
    // and gives 99 with 12801. An overflow keeps its sign. Digits below the target's last place
    // are dropped with status 0, so 0.999 becomes 0.99, and 1e-127 vanishes beside 9e126. Equal
    // amounts of opposite sign give +0, but -0.001 cut to two places stays -0.
    const AddCase cases[] = {
        {numeric(2, 0, "12"), numeric(5, 2, "12345"), 6, 2, "013545", false, 0},
        {numeric(2, 0, "99"), numeric(2, 0, "99"), 2, 0, "99", false, 12801},
        {numeric(2, 0, "99", true), numeric(2, 0, "99", true), 2, 0, "99", true, 12801},
        {numeric(2, 0, "99", true), numeric(2, 0, "01"), 2, 0, "98", true, 0},
        {numeric(3, 0, "100", true), numeric(2, 0, "01"), 2, 0, "99", true, 0},
        {numeric(3, 0, "500"), numeric(3, 0, "500", true), 3, 0, "000", false, 0},  // -x + x = +0
        {numeric(3, 0, "500", true), numeric(3, 0, "500"), 3, 0, "000", false, 0},
        {numeric(1, 0, "0", true), numeric(1, 0, "0", true), 1, 0, "0", true, 0},
        {numeric(3, 3, "999"), numeric(1, 0, "0"), 2, 2, "99", false, 0},  // truncated
        {numeric(3, 3, "001", true), numeric(1, 0, "0"), 2, 2, "00", true, 0},  // a truncated -0
        {numeric(4, 2, "9999"), numeric(4, 2, "0001"), 4, 2, "9999", false, 12801},
        {numeric(4, 2, "9999"), numeric(4, 2, "0001"), 5, 2, "10000", false, 0},
        {numeric(3, -2, "123"), numeric(3, 2, "456"), 8, 2, "01230456", false, 0},
        {numeric(1, -126, "9"), numeric(1, -124, "1"), 3, -124, "901", false, 0},
        {numeric(1, 127, "1"), numeric(1, -126, "9"), 1, -126, "9", false, 0},
        {numeric(1, -126, "9"), numeric(1, -126, "9"), 1, -126, "9", false, 12801},  // carry to 10^127
        {numeric(1, 127, "1", true), numeric(1, 127, "2"), 1, 127, "1", false, 0},
        {numeric(0, 0, ""), numeric(0, 0, ""), 0, 0, "", false, 0},
    };
    for (auto c : cases) {
        // Filled with sevens, so a digit the addition did not write stands out.
        GWNUMERIC r = numeric(c.precision, c.scale, std::string(size_t(c.precision), '7'));
        EXPECT_EQ(GWNumericAdd(&r, &c.a, &c.b), c.status) << c.sum;
        EXPECT_EQ(digits(r), c.sum);
        EXPECT_EQ(r.sign, c.negative ? 1 : 0) << c.sum;
        EXPECT_EQ(r.precision, c.precision);
        EXPECT_EQ(r.scale, c.scale);
        // Two digits share a byte. With an odd precision the half byte after the last digit must
        // be zero: for precision 3 that is the low half of digits[1].
        for (int i = c.precision; i < 88; ++i)
            EXPECT_EQ(c.precision % 2 && i == c.precision ? r.digits[i / 2] & 0x0F : 0, 0);
    }
}

TEST(NumericAdd, OperandsStayAndTheResultMayAliasOne) {
    GWNUMERIC a = numeric(3, 1, "125"), b = numeric(2, 0, "10", true);
    const GWNUMERIC a0 = a, b0 = b;
    GWNUMERIC r = numeric(4, 1, "0000");
    // 12.5 - (-10) = 22.5, stored with one decimal place as 0225.
    ASSERT_EQ(GWNumericSubtract(&r, &a, &b), 0u);
    EXPECT_EQ(digits(r), "0225");
    EXPECT_EQ(std::memcmp(&a, &a0, sizeof a), 0);
    // Subtraction works by inverting the sign of the second operand, so this checks that b did not
    // come back with its sign turned.
    EXPECT_EQ(std::memcmp(&b, &b0, sizeof b), 0);
    // 12.5 + (-10) = 2.5. The target's precision and scale are those of a, and a must be read
    // completely before its digits are overwritten.
    ASSERT_EQ(GWNumericAdd(&a, &a, &b), 0u);  // into the first operand's (3,1)
    EXPECT_EQ(digits(a), "025");
    EXPECT_EQ(a.sign, 0);
    // All three arguments are one record: -10 + -10 = -20, which just fits two digits.
    ASSERT_EQ(GWNumericAdd(&b, &b, &b), 0u);
    EXPECT_EQ(digits(b), "20");
    EXPECT_EQ(b.sign, 1);
    GWNUMERIC c = numeric(3, 1, "125");
    // The sign inversion must act on a copy. If it changed c itself, both operands would turn
    // negative and the result would not be zero.
    ASSERT_EQ(GWNumericSubtract(&c, &c, &c), 0u);
    EXPECT_EQ(digits(c), "000");
    EXPECT_EQ(c.sign, 0);
}

TEST(NumericAdd, NullsAreRefused) {
    GWNUMERIC a = numeric(1, 0, "1");
    EXPECT_EQ(GWNumericAdd(nullptr, &a, &a), 12806u);
    EXPECT_EQ(GWNumericAdd(&a, nullptr, &a), 12806u);
    EXPECT_EQ(GWNumericSubtract(&a, &a, nullptr), 12806u);
}

// A record holding a nibble above 9 is not refused, but what comes out of
// arithmetic is decimal.
TEST(NumericAdd, ResultDigitsAreDecimalEvenForBadNibbles) {
    GWNUMERIC a = numeric(2, 0, "00"), b = numeric(2, 0, "99");
    // Two half bytes of 15, which no decimal digit can have. The test asks for digits from 0 to 9
    // in the result and does not fix their value.
    a.digits[0] = 0xFF;
    GWNUMERIC r = numeric(4, 0, "0000");
    EXPECT_EQ(GWNumericAdd(&r, &a, &b), 0u);
    for (char d : digits(r)) EXPECT_TRUE(d >= '0' && d <= '9') << digits(r);
}

// precision and scale belong to the target, and digits are what it holds afterwards, on failure
// too.
struct ParseCase {
    const char *text;
    int precision, scale;
    const char *digits;
    bool negative;
    GWSTATUS status;
};

// Takes its settings from NumberTest. The parser needs them for the decimal separator and answers
// 532 without them.
class NumericParse : public NumberTest {
protected:
    void check(const ParseCase &c) {
        // The sevens show whether the parser wrote digits. A row that expects "77" says that the
        // target's digits were left alone.
        GWNUMERIC n = numeric(c.precision, c.scale, std::string(size_t(c.precision), '7'));
        Stream s(GWSTREAMFMT_VMBCS, c.text);
        EXPECT_EQ(GWNumericFromStream(&n, s.get()), c.status) << '"' << c.text << '"';
        EXPECT_EQ(digits(n), c.digits) << '"' << c.text << '"';
        EXPECT_EQ(n.sign, c.negative ? 1 : 0) << '"' << c.text << '"';
        EXPECT_EQ(n.precision, c.precision);
        EXPECT_EQ(n.scale, c.scale);
    }
};

TEST_F(NumericParse, Table) {
    // Three outcomes share the table. A number that fits is cut to the scale, 123.456 to 123.45.
    // One that is too large becomes all nines with 12801, as 1234 does where 999.99 is the limit.
    // Text without a digit is 12806 and leaves the digits alone, though a lone "-" still sets the
    // sign. A character that can't continue the number ends it without an error, so "-7x" is -7,
    // "1,5" is 1 and "1e" is 1.
    const ParseCase cases[] = {
        {"1.5E3", 6, 2, "150000", false, 0},
        {"123.456", 5, 2, "12345", false, 0},
        {"1234", 5, 2, "99999", false, 12801},
        {"-1234", 5, 2, "99999", true, 12801},
        {"0.001", 5, 2, "00000", false, 0},
        {"-0.001", 5, 2, "00000", true, 0},
        {" +7", 3, 0, "007", false, 0},
        {"\t\r\n-7x", 3, 0, "007", true, 0},
        {".5", 2, 1, "05", false, 0},
        {"1e", 2, 0, "01", false, 0},
        {"1e-1", 2, 1, "01", false, 0},
        {"12e-5", 3, 5, "012", false, 0},
        {"1,5", 2, 1, "10", false, 0},
        {"abc", 2, 0, "77", false, 12806},
        {"", 2, 0, "77", false, 12806},
        {"-", 2, 0, "77", true, 12806},
        {"+.", 2, 0, "77", false, 12806},
        {"0.00123", 3, 5, "123", false, 0},
        {"0.01", 3, 5, "999", false, 12801},
        {"12300", 3, -2, "123", false, 0},
        {"12399", 3, -2, "123", false, 0},
        {"123000", 3, -2, "999", false, 12801},
        {"5", 0, 0, "", false, 12801},
        {"0.5", 0, 0, "", false, 0},
        {"1e126", 1, -126, "1", false, 0},
        {"1e127", 1, -126, "9", false, 12801},
    };
    for (const auto &c : cases) check(c);
}

// "1.2.3" is 1.2: a second separator ends the number.
TEST_F(NumericParse, SecondSeparatorEndsTheNumber) {
    check({"1.2.3", 3, 2, "120", false, 0});
    // The exponent stands behind the point where reading stopped and is not applied: the result is
    // 1.2 cut to 1, not 120.
    check({"1.2.3e2", 4, 0, "0001", false, 0});
}

// Exponents are bounded and worked in 64 bits, so no exponent wraps into a
// wrong place.
TEST_F(NumericParse, HugeExponents) {
    // 4294967296 is 2^32 and would become 0 in 32 bits, making the number 1. -4294967295 would
    // become 1 and give 10. Worked correctly the first overflows to nines and the second is cut to
    // zero.
    const ParseCase cases[] = {
        {"1E99999999999", 5, 2, "99999", false, 12801},
        {"1E99999999999999999999999", 5, 2, "99999", false, 12801},
        {"1E-99999999999999999999999", 5, 2, "00000", false, 0},
        {"1E4294967296", 5, 2, "99999", false, 12801},
        {"1E-4294967295", 5, 2, "00000", false, 0},
        {"1E2147483647", 5, 2, "99999", false, 12801},
        {"-1E-2147483648", 5, 2, "00000", true, 0},
    };
    for (const auto &c : cases) check(c);
}

// Fit is decided at the first significant digit, and zero always fits.
TEST_F(NumericParse, FitCountsFromTheFirstSignificantDigit) {
    // Leading zeros do not use up precision, so 000000000000123.4 fits five digits. The exponent
    // moves the first significant digit before the check: 0.001E4 is 10.00, stored as 01000. In
    // 0.000E99999 there is no such digit and the exponent does not matter.
    const ParseCase cases[] = {
        {"0E5", 5, 2, "00000", false, 0},
        {"0.001E4", 5, 2, "01000", false, 0},
        {"000000000000123.4", 5, 2, "12340", false, 0},
        {"0.000E99999", 5, 2, "00000", false, 0},
        {"00.0999e3", 5, 2, "09990", false, 0},
        {"-0", 3, 0, "000", true, 0},
    };
    for (const auto &c : cases) check(c);
}

TEST_F(NumericParse, SettingsSeparators) {
    // The second argument is the thousands separator and the third the decimal one. With these two
    // swapped, "1,5" is one and a half, and "1.5" ends at the point and is 1.
    set_marks("$", ".", ",");
    check({"1,5", 2, 1, "15", false, 0});
    check({"1.5", 2, 1, "10", false, 0});  // no thousands separators
    // A separator may be several characters long and must match in full. "2<.5" has just the start
    // of it, so the number ends after the 2.
    set_marks("$", "", "<.>");
    check({"2<.>75", 3, 2, "275", false, 0});
    check({"<.>5", 2, 1, "05", false, 0});
    check({"2<.5", 2, 1, "20", false, 0});
    set_marks("$", ",", "");
    check({"2.5", 2, 1, "20", false, 0});
}

TEST_F(NumericParse, NullsAndInvalidTargets) {
    Stream s(GWSTREAMFMT_VMBCS, "1");
    GWNUMERIC bad = numeric(2, 0, "00");
    // The target's header is checked before parsing, since its precision and scale decide what
    // fits.
    bad.valid = 1;
    EXPECT_EQ(GWNumericFromStream(&bad, s.get()), 12806u);
    GWNUMERIC n = numeric(2, 0, "00");
    EXPECT_EQ(GWNumericFromStream(&n, nullptr), 12806u);
    EXPECT_EQ(GWNumericFromStream(nullptr, s.get()), 12806u);
}

// A plain TEST without the NumberTest fixture, so no settings are in place. Text and target are
// valid, which leaves the missing settings as the reason for the status.
TEST(NumericParseWithoutSettings, Answers532) {
    Stream s(GWSTREAMFMT_VMBCS, "1");
    GWNUMERIC n = numeric(2, 0, "00");
    EXPECT_EQ(GWNumericFromStream(&n, s.get()), 532u);
}

struct FromFloatCase {
    double value;
    int precision, scale;
    const char *digits;
    bool negative;
    GWSTATUS status;
};

TEST_F(NumericParse, FromFloat) {
    const double inf = std::numeric_limits<double>::infinity();
    // The float passes through text with 15 significant digits, so one third fills 15 places and
    // the last two of the 17 are zeros. An infinity is treated as too large, with nines and its
    // own sign.
    const FromFloatCase cases[] = {
        {1.5, 3, 2, "150", false, 0},
        {-0.125, 4, 3, "0125", true, 0},
        {1e20, 21, 0, "100000000000000000000", false, 0},
        {0.00001, 6, 6, "000010", false, 0},
        {1.0 / 3, 17, 17, "33333333333333300", false, 0},
        {123456.0, 5, 0, "99999", false, 12801},
        {inf, 2, 0, "99", false, 12801},
        {-inf, 2, 0, "99", true, 12801},
    };
    for (const auto &c : cases) {
        GWNUMERIC n = numeric(c.precision, c.scale, std::string(size_t(c.precision), '7'));
        EXPECT_EQ(GWNumericFromFloat(&n, &c.value), c.status) << c.value;
        EXPECT_EQ(digits(n), c.digits) << c.value;
        EXPECT_EQ(n.sign, c.negative ? 1 : 0) << c.value;
    }
    GWNUMERIC n = numeric(2, 0, "00");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN has no largest value to stand in for it, so it is refused like a null pointer and not
    // turned into nines.
    EXPECT_EQ(GWNumericFromFloat(&n, &nan), 12806u);
    EXPECT_EQ(GWNumericFromFloat(&n, nullptr), 12806u);
}

// The float's own text always uses ".", whatever separator the settings
// give: 1.5 must not become 1 under a decimal comma.
TEST_F(NumericParse, FromFloatIgnoresTheSettingsSeparator) {
    // With the comma as decimal separator, a parser that used the settings would stop at the "."
    // and store 1.00.
    set_marks("$", ".", ",");
    GWNUMERIC n = numeric(3, 2, "000");
    const double v = 1.5;
    ASSERT_EQ(GWNumericFromFloat(&n, &v), 0u);
    EXPECT_EQ(digits(n), "150");
}

TEST(NumericToFloat, Table) {
    struct Case {
        GWNUMERIC n;
        double expected;
    } cases[] = {
        {numeric(5, 2, "12345"), 123.45},
        {numeric(3, 5, "123", true), -0.00123},
        {numeric(3, -2, "123"), 12300.0},
        {numeric(1, 127, "1"), 1e-127},
        {numeric(1, -126, "9"), 9e126},
        {numeric(88, 44, std::string(88, '9')), 1e44},
        {numeric(1, 0, "0", true), -0.0},
        {numeric(0, 0, ""), 0.0},
    };
    for (auto &c : cases) {
        double f = 7;
        ASSERT_EQ(GWFloatFromNumeric(&f, &c.n), 0u);
        EXPECT_EQ(f, c.expected) << digits(c.n);
        // Needed besides the comparison above, because -0.0 == 0.0 holds and a lost sign would
        // pass there.
        EXPECT_EQ(std::signbit(f), std::signbit(c.expected));
    }
    double f = 7;
    // A null record is 12804 here, while an invalid record is 12806. The output is set to 0 and
    // does not keep its 7.
    EXPECT_EQ(GWFloatFromNumeric(&f, nullptr), 12804u);
    EXPECT_EQ(f, 0.0);
    GWNUMERIC z = zero_filled();
    EXPECT_EQ(GWFloatFromNumeric(nullptr, &z), 12804u);
}

}  // namespace
