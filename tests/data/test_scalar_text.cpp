// Scalar values written into streams as text, and integers and floats read
// back out of them.
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "data/number_fixture.h"

using namespace numbertest;

namespace {

using streamtest::StreamOps;

// Writes v into a fresh stream and hands back the raw bytes. The checks are EXPECT, not ASSERT,
// because a fatal assertion can't be used in a function that returns a value; a failed write is
// recorded and the caller's comparison still runs.
std::string int_text(GWINT v) {
    Stream s;
    EXPECT_EQ(GWStreamFromInt(s.get(), &v, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(s.s.format, GWSTREAMFMT_VMBCS);
    return s.bytes();
}

// Same pattern as int_text, but in the native format.
std::string float_text(double v) {
    Stream s;
    EXPECT_EQ(GWStreamFromFloat(s.get(), &v, GWSTREAMFMT_NATIVE), 0u);
    return s.bytes();
}

TEST(IntText, Table) {
    const struct {
        GWINT value;
        const char *text;
    } cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {2147483647, "2147483647"},
                 {-2147483647 - 1, "-2147483648"}};
    // The lowest value is spelled -2147483647 - 1 because 2147483648 doesn't fit a 32-bit int
    // before the minus is applied.
    for (const auto &c : cases) EXPECT_EQ(int_text(c.value), c.text);
}

TEST(IntText, StreamLimits) {
    const GWINT v = -2147483647 - 1;
    Stream cut;
    // The text "-2147483648" has 11 characters. With a limit of 5 and truncation the first five,
    // "-2147", are kept; the strict stream below has the same limit without the flag and refuses
    // with 12801.
    ASSERT_EQ(GWStreamCreate(cut.get(), 5, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamFromInt(cut.get(), &v, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(cut.bytes(), "-2147");
    Stream strict;
    ASSERT_EQ(GWStreamCreate(strict.get(), 5, 0, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(GWStreamFromInt(strict.get(), &v, GWSTREAMFMT_VMBCS), 12801u);
    Stream wide;
    ASSERT_EQ(GWSystemInit(0), 0u);  // UCS-2 text needs translation
    // The limit counts bytes, not characters: 6 bytes hold three UCS-2 units, so "-21" is what
    // remains.
    ASSERT_EQ(GWStreamCreate(wide.get(), 6, GWSTREAMF_TRUNCATE, GWSTREAMFMT_UNICODE), 0u);
    ASSERT_EQ(GWStreamFromInt(wide.get(), &v, GWSTREAMFMT_UNICODE), 0u);
    EXPECT_EQ(wide.bytes(), streamtest::ucs2("-21"));
    EXPECT_EQ(wide.s.maxLength, 6u);
    GWSystemTerm();
}

TEST(ScalarWriters, ArgumentChecksInOrder) {
    Stream s;
    const GWINT i = 1;
    const double f = 1;
    const GWCURRENCY c = 1;
    GWNUMERIC n{};
    // Each call is wrong in one or more ways, and the status shows which check comes first: a null
    // stream (12808) beats format 0, and format 0 (12300) beats a null value. The null value comes
    // last and has its own code per type, from 12803 for integers to 12806 for numerics.
    EXPECT_EQ(GWStreamFromInt(nullptr, &i, 0), 12808u);
    EXPECT_EQ(GWStreamFromInt(s.get(), nullptr, 0), 12300u);
    EXPECT_EQ(GWStreamFromInt(s.get(), nullptr, GWSTREAMFMT_VMBCS), 12803u);
    EXPECT_EQ(GWStreamFromFloat(nullptr, &f, 0), 12808u);
    EXPECT_EQ(GWStreamFromFloat(s.get(), &f, 0), 12300u);
    EXPECT_EQ(GWStreamFromFloat(s.get(), nullptr, GWSTREAMFMT_VMBCS), 12804u);
    EXPECT_EQ(GWStreamFromCurrency(nullptr, &c, 0), 12808u);
    EXPECT_EQ(GWStreamFromCurrency(s.get(), &c, 0), 12300u);
    EXPECT_EQ(GWStreamFromCurrency(s.get(), nullptr, GWSTREAMFMT_VMBCS), 12805u);
    EXPECT_EQ(GWStreamFromNumeric(nullptr, &n, 0), 12808u);
    EXPECT_EQ(GWStreamFromNumeric(s.get(), &n, 0), 12300u);
    EXPECT_EQ(GWStreamFromNumeric(s.get(), nullptr, GWSTREAMFMT_VMBCS), 12806u);
    // Currency and numeric text ask for the settings even where unused.
    EXPECT_EQ(GWStreamFromCurrency(s.get(), &c, GWSTREAMFMT_VMBCS), 532u);
    EXPECT_EQ(GWStreamFromNumeric(s.get(), &n, GWSTREAMFMT_VMBCS), 532u);
}

struct FloatCase {
    double value;
    const char *text;
};

// The rows pin a 15-digit form. Plain notation covers decimal exponents from -4 to 14, so -1e14 is
// written out while 1e15 becomes "1.e+015", with the point kept and at least three exponent
// digits. Rounding happens before the form is chosen: 999999999999999.9 rounds up to 1e15 and
// takes the exponent form, but 99999999999999.99 rounds to 1e14 and stays plain.
TEST(FloatText, Table) {
    const double inf = std::numeric_limits<double>::infinity();
    const FloatCase cases[] = {
        {0.1, "0.1"},
        {100.0, "100"},
        {5.0, "5"},
        {1e20, "1.e+020"},
        {1.5e20, "1.5e+020"},
        {0.00001, "1.e-005"},
        {-0.0001, "-0.0001"},
        {0.0001, "0.0001"},
        {0.00009, "9.e-005"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1.e+015"},
        {999999999999999.9, "1.e+015"},
        {99999999999999.99, "100000000000000"},
        {0.000099999999999999999, "0.0001"},
        {5e-324, "4.94065645841247e-324"},
        {1e100, "1.e+100"},
        {1.7976931348623157e308, "1.79769313486232e+308"},
        {-2.5e-10, "-2.5e-010"},
        {0.0, "0"},
        {-0.0, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {123.456, "123.456"},
        {-1e14, "-100000000000000"},
    };
    for (const auto &c : cases) EXPECT_EQ(float_text(c.value), c.text) << c.value;
}

// Writing UCS-2 needs translation, so the runtime runs.
TEST_F(StreamOps, FloatTextIgnoresTheProcessLocaleAndConvertsFormats) {
    // The environment's locale may use a decimal comma, which must not reach the text. The "C"
    // locale is put back so that later tests in the process don't inherit the change.
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(float_text(3.25), "3.25");
    std::setlocale(LC_ALL, "C");
    const double v = 2.5;
    Stream s;
    ASSERT_EQ(GWStreamFromFloat(s.get(), &v, GWSTREAMFMT_UNICODE), 0u);
    EXPECT_EQ(s.bytes(), streamtest::ucs2("2.5"));
    EXPECT_EQ(s.s.format, GWSTREAMFMT_UNICODE);
}

// Currency values count ten-thousandths, so 15000 is 1.5000. Four decimals are written even when
// they are zero.
class CurrencyText : public NumberTest {};

TEST_F(CurrencyText, Table) {
    const struct {
        GWCURRENCY value;
        const char *text;
    } cases[] = {
        {123456789, "12345.6789"},
        {15000, "1.5000"},
        {-5, "-0.0005"},
        {0, "0.0000"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    // The INT64_MIN row guards the sign handling: its magnitude is one more than INT64_MAX, so
    // simply negating the value would overflow.
    for (const auto &c : cases) {
        Stream s;
        ASSERT_EQ(GWStreamFromCurrency(s.get(), &c.value, GWSTREAMFMT_VMBCS), 0u);
        EXPECT_EQ(s.bytes(), c.text);
    }
}

// Currency text always uses ".", even where the settings read ",".
TEST_F(CurrencyText, AlwaysAPoint) {
    // The third mark is the one numeric text picks up as its separator in SettingsSeparator; here
    // it must have no effect.
    set_marks("$", ".", ",");
    const GWCURRENCY v = 15000;
    Stream s;
    ASSERT_EQ(GWStreamFromCurrency(s.get(), &v, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(s.bytes(), "1.5000");
}

// Numeric text depends on the settings, so these tests run on the NumberTest fixture, and text()
// writes one record to a fresh stream.
class NumericText : public NumberTest {
protected:
    std::string text(GWNUMERIC n) {
        Stream s;
        EXPECT_EQ(GWStreamFromNumeric(s.get(), &n, GWSTREAMFMT_VMBCS), 0u);
        return s.bytes();
    }
};

// The scale moves the point: "01234" with scale 2 gives 12.34, "123" with scale 5 is padded to
// 0.00123, and scale -2 appends two zeros to give 12300. Leading zeros go. Trailing zeros go only
// after the point, so "01200" with scale 2 is "12" but "100" with scale 0 stays "100".
TEST_F(NumericText, Table) {
    GWNUMERIC zero{};
    const struct {
        GWNUMERIC n;
        std::string text;
    } cases[] = {
        {numeric(5, 2, "01234"), "12.34"},
        {numeric(5, 2, "01200"), "12"},
        {numeric(3, 5, "123"), "0.00123"},
        {numeric(3, -2, "123"), "12300"},
        {numeric(3, 0, "100"), "100"},
        {numeric(5, 2, "00012", true), "-0.12"},
        {numeric(5, 2, "00010"), "0.1"},
        {numeric(3, 3, "500"), "0.5"},
        {zero, "0"},
        {numeric(88, 0, std::string(88, '9')), std::string(88, '9')},
        {numeric(1, 127, "1"), "0." + std::string(126, '0') + "1"},
    };
    for (const auto &c : cases) EXPECT_EQ(text(c.n), c.text);
}

// A value without a significant digit is "0", whatever its sign and scale.
TEST_F(NumericText, ZeroMagnitudes) {
    // The sign is dropped here, unlike in float text, where -0.0 is written as "-0". A negative
    // scale must not append zeros either, or "000" with scale -2 would grow.
    const GWNUMERIC cases[] = {
        numeric(3, 0, "000", true), numeric(3, -2, "000"), numeric(3, -2, "000", true),
        numeric(3, 2, "000", true), numeric(3, 5, "000", true), numeric(0, 0, "", true),
        numeric(0, -5, ""),
    };
    for (const auto &n : cases) EXPECT_EQ(text(n), "0");
}

TEST_F(NumericText, SettingsSeparator) {
    set_marks("$", ".", ",");
    EXPECT_EQ(text(numeric(5, 2, "01234")), "12,34");
    // The separator is a string, not a single character, so the output length can't assume one
    // byte for it.
    set_marks("$", ".", "<.>");
    EXPECT_EQ(text(numeric(5, 2, "01234")), "12<.>34");
    EXPECT_EQ(text(numeric(3, 5, "123")), "0<.>00123");
}

TEST_F(NumericText, InvalidRecord) {
    GWNUMERIC n = numeric(2, 0, "12");
    // Digits, precision and scale are all fine; the valid field alone causes the refusal, with the
    // same status as a null numeric.
    n.valid = 3;
    Stream s;
    EXPECT_EQ(GWStreamFromNumeric(s.get(), &n, GWSTREAMFMT_VMBCS), 12806u);
}

struct IntParseCase {
    const char *text;
    GWINT value;
    GWSTATUS status;
};

// The table text is narrow and is widened here for the Unicode format. The result starts at 77, so
// a parse that fails without writing 0 is caught.
void check_int(const IntParseCase &c, uint32_t format = GWSTREAMFMT_NATIVE) {
    std::string text = c.text;
    if (format == GWSTREAMFMT_UNICODE) text = streamtest::ucs2(text);
    Stream s(format, text);
    GWINT v = 77;
    EXPECT_EQ(GWIntFromStream(&v, s.get()), c.status) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
}

// Leading blanks, including vertical tab and form feed, are skipped, and parsing stops at the
// first character that is not a digit, so "0x10" is 0 and "1.9" is 1. A plus sign is refused, yet
// a lone minus counts as a successful 0.
TEST(IntParse, Table) {
    const IntParseCase cases[] = {
        {"  42abc", 42, 0},
        {"+42", 0, 12803},
        {"abc", 0, 12803},
        {"", 0, 12803},
        {"-", 0, 0},
        {"-x", 0, 0},
        {"\v\f 7", 7, 0},
        {"-2147483648", -2147483647 - 1, 0},
        {"2147483647", 2147483647, 0},
        {"0x10", 0, 0},
        {"007", 7, 0},
        {"1.9", 1, 0},
    };
    for (const auto &c : cases) check_int(c);
}

// Values outside 32 bits saturate and say so.
TEST(IntParse, OverflowSaturates) {
    // Overflow is judged by value, not by digit count: the 31-character text with leading zeros is
    // still 42, while 29 nines stay pinned at the limit.
    const IntParseCase cases[] = {
        {"2147483648", 2147483647, 12801},
        {"-2147483649", -2147483647 - 1, 12801},
        {"99999999999", 2147483647, 12801},
        {"99999999999999999999999999999", 2147483647, 12801},
        {"-99999999999999999999999999999", -2147483647 - 1, 12801},
        {"0000000000000000000000000000042", 42, 0},
    };
    for (const auto &c : cases) check_int(c);
}

TEST_F(StreamOps, IntParseUnicodeAndNulls) {
    check_int({"12", 12, 0}, GWSTREAMFMT_UNICODE);
    check_int({"12", 12, 0}, GWSTREAMFMT_VMBCS);
    GWINT v = 5;
    // A null stream still sets the result to 0. A null result pointer gets the same status as
    // unreadable text.
    EXPECT_EQ(GWIntFromStream(&v, nullptr), 12803u);
    EXPECT_EQ(v, 0);
    Stream s(GWSTREAMFMT_NATIVE, "1");
    EXPECT_EQ(GWIntFromStream(nullptr, s.get()), 12803u);
    Stream empty;
    EXPECT_EQ(GWIntFromStream(&v, empty.get()), 12803u);
}

struct FloatParseCase {
    const char *text;
    double value;
    GWSTATUS status;
};

void check_float(const FloatParseCase &c) {
    Stream s(GWSTREAMFMT_NATIVE, c.text);
    double v = 77;
    EXPECT_EQ(GWFloatFromStream(&v, s.get()), c.status) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    // -0.0 compares equal to 0.0, so the sign needs its own check.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << '"' << c.text << '"';
}

// A digit must follow a minus sign, so "-.5" fails although ".5" is read. An exponent without
// digits is ignored: "1e+" is 1. Overflow gives a signed HUGE_VAL with 12801, but underflow gives
// a signed zero with status 0.
TEST(FloatParse, Table) {
    const double huge = HUGE_VAL;
    const FloatParseCase cases[] = {
        {"3.25", 3.25, 0},
        {"-.5", 0.0, 12804},
        {".5", 0.5, 0},
        {"-5", -5.0, 0},
        {"+1", 0.0, 12804},
        {"", 0.0, 12804},
        {"   \t1e3x", 1000.0, 0},
        {"1.e+020", 1e20, 0},
        {"1e", 1.0, 0},
        {"1e+", 1.0, 0},
        {"0x10", 0.0, 0},  // decimal only
        {"5.", 5.0, 0},
        {"inf", 0.0, 12804},
        {"nan", 0.0, 12804},
        {"-inf", 0.0, 12804},
        {"1e999", huge, 12801},
        {"-1e999", -huge, 12801},
        {"1e-999", 0.0, 0},
        {"-1e-999", -0.0, 0},
        {"4.9406564584124654e-324", 5e-324, 0},
        {"0.1000000000000000055511151231257827", 0.1, 0},
        {"-0", -0.0, 0},
    };
    for (const auto &c : cases) check_float(c);
}

TEST(FloatParse, IgnoresTheProcessLocale) {
    std::setlocale(LC_ALL, "");
    check_float({"3.25", 3.25, 0});
    std::setlocale(LC_ALL, "C");
}

TEST(FloatParse, RoundTripsItsOwnText) {
    const double values[] = {0.1, 1e20, 1.5e-7, -123.456, 1.0 / 3, 5e-324};
    for (double v : values) {
        Stream s;
        ASSERT_EQ(GWStreamFromFloat(s.get(), &v, GWSTREAMFMT_NATIVE), 0u);
        double back = 0;
        ASSERT_EQ(GWFloatFromStream(&back, s.get()), 0u);
        char expected[32];
        // The text carries 15 digits, so 1.0 / 3 doesn't come back bit for bit. The expected value
        // goes through the same rounding instead of being compared with v.
        std::snprintf(expected, sizeof expected, "%.15g", v);
        EXPECT_EQ(back, std::strtod(expected, nullptr)) << s.bytes();
    }
    double v = 1;
    EXPECT_EQ(GWFloatFromStream(&v, nullptr), 12804u);
    EXPECT_EQ(v, 0.0);
}

}  // namespace
