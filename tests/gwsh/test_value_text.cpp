// Values as gwsh shows them, read from real fields of every type.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "gwapi.h"
#include "value_text.h"

namespace {

// A session over an install directory of its own, so that the
// international settings that number and datetime text follow are loaded.
class ValueText : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char dir[] = "/tmp/gwsh-values-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before GWSessionAlloc runs. The variable that names it must be set before then as well.
        std::ofstream(dir_ + "/qar.ini") << "[Configuration]\nDirectory=" << dir_ << "/\n";
        setenv("VESKO_CONNECTOR_INIT", (dir_ + "/qar.ini").c_str(), 1);
        ASSERT_EQ(GWSessionAlloc(0), 0u);
    }
    void TearDown() override {
        // Fields are freed while the session is still open, and the file is removed before the
        // directory because rmdir takes only an empty one.
        for (GWFIELD f : fields_) GWFieldFree(f);
        GWSessionFree();
        std::remove((dir_ + "/qar.ini").c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
    GWFIELD field(int type) {
        GWFIELD f = 0;
        EXPECT_EQ(GWFieldAlloc(&f, type, 2), 0u);
        // Remembered so that TearDown can free it; tests never free a field themselves.
        fields_.push_back(f);
        return f;
    }
    gwsh::Cell render(GWFIELD f, int type, uint32_t format = GWSTREAMFMT_NATIVE) {
        gwsh::Stream scratch;
        gwsh::Cell cell;
        // Index 1 is the same one the tests pass to the GWFieldSet calls, so this reads back what
        // they stored.
        EXPECT_EQ(gwsh::render_value(f, type, 1, format, scratch, cell), 0u);
        return cell;
    }
    std::vector<GWFIELD> fields_;
};

GWNUMERIC numeric(const char *text, int precision, int scale) {
    GWNUMERIC n;
    // Precision and scale are set before the text is read and decide how many decimals are shown:
    // -12.5 at scale 3 comes out as -12.500.
    GWNumericCreate(&n, precision, scale);
    gwsh::Stream s(text, GWSTREAMFMT_NATIVE);
    EXPECT_EQ(GWNumericFromStream(&n, s.get()), 0u) << text;
    return n;
}

TEST_F(ValueText, NumbersExactly) {
    using gwsh::CellKind;
    const GWFIELD i = field(GWTYPE_INT), f = field(GWTYPE_FLOAT), c = field(GWTYPE_CURRENCY),
                  n = field(GWTYPE_NUMERIC);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not be an int expression.
    const GWINT iv = -2147483647 - 1;
    const GWFLOAT fv = 0.1;
    const GWCURRENCY cv = -5;  // -0.0005
    const GWNUMERIC nv = numeric("-12.5", 10, 3);
    ASSERT_EQ(GWFieldSetInt(i, 1, &iv), 0u);
    ASSERT_EQ(GWFieldSetFloat(f, 1, &fv), 0u);
    ASSERT_EQ(GWFieldSetCurrency(c, 1, &cv), 0u);
    ASSERT_EQ(GWFieldSetNumeric(n, 1, &nv), 0u);
    const struct {
        GWFIELD field;
        int type;
        const char *text;
    } cases[] = {{i, GWTYPE_INT, "-2147483648"},
                 {f, GWTYPE_FLOAT, "0.1"},
                 {c, GWTYPE_CURRENCY, "-0.0005"},
                 {n, GWTYPE_NUMERIC, "-12.500"}};
    for (const auto &k : cases) {
        const gwsh::Cell cell = render(k.field, k.type);
        EXPECT_EQ(cell.text, k.text);
        EXPECT_EQ(cell.kind, CellKind::Number) << k.text;
    }
}

TEST_F(ValueText, NullIsNotEmptyText) {
    const GWFIELD t = field(GWTYPE_TEXT);
    gwsh::Stream empty("", GWSTREAMFMT_NATIVE);
    // A field that has never been set renders as NULL; storing a stream of length zero turns it
    // into text.
    EXPECT_EQ(render(t, GWTYPE_TEXT).kind, gwsh::CellKind::Null);
    ASSERT_EQ(GWFieldSetStream(t, 1, empty.get()), 0u);
    const gwsh::Cell cell = render(t, GWTYPE_TEXT);
    EXPECT_EQ(cell.kind, gwsh::CellKind::Text);
    EXPECT_EQ(cell.text, "");
}

TEST_F(ValueText, TextInTheCharacterSetAskedFor) {
    const uint32_t utf8 = gwsh::charset_format("UTF-8");
    // charset_format answers 0 for a name it does not know, so a 0 here would make the rest of the
    // test meaningless.
    ASSERT_NE(utf8, 0u);
    EXPECT_EQ(gwsh::charset_format("utf8"), utf8);
    // ANSI_X3.4-1968 is the name glibc gives the character set of the "C" locale, so it has to
    // lead to the same format as ASCII.
    EXPECT_EQ(gwsh::charset_format("ANSI_X3.4-1968"), gwsh::charset_format("ASCII"));
    EXPECT_EQ(gwsh::charset_format("CP1251"), gwsh::charset_format("IBMCP1251"));
    EXPECT_EQ(gwsh::charset_format("no-such-set"), 0u);

    const GWFIELD t = field(GWTYPE_TEXT);
    const std::string text = "Иван 東京";
    gwsh::Stream value(text, utf8);
    ASSERT_EQ(GWFieldSetStream(t, 1, value.get()), 0u);
    EXPECT_EQ(render(t, GWTYPE_TEXT, utf8).text, text);
    // UCS-2 out: the same characters, two bytes each.
    EXPECT_EQ(render(t, GWTYPE_TEXT, GWSTREAMFMT_UNICODE).text.size(), 2 * 7u);
}

TEST_F(ValueText, DatetimesAndBinary) {
    const GWFIELD d = field(GWTYPE_DATETIME), b = field(GWTYPE_BINARY);
    // The 7 after the seconds is shown as .07, so it counts hundredths.
    GWDATETIMEPARTS parts = {2024, 2, 29, -1, 13, 5, 9, 7, 0, 0};
    GWDATETIME dt;
    ASSERT_EQ(GWDatetimeSetParts(&dt, &parts, GWDTF_GMT), 0u);
    ASSERT_EQ(GWFieldSetDatetime(d, 1, &dt), 0u);
    EXPECT_EQ(render(d, GWTYPE_DATETIME).text, "2024-02-29 13:05:09.07");
    // The length is given because the first byte is zero and would end the text at once. Each byte
    // becomes two upper-case hex digits, with leading zeros kept.
    gwsh::Stream bytes(std::string("\x00\xAB\x10", 3), GWSTREAMFMT_BLOB);
    ASSERT_EQ(GWFieldSetStream(b, 1, bytes.get()), 0u);
    const gwsh::Cell cell = render(b, GWTYPE_BINARY);
    EXPECT_EQ(cell.text, "0x00AB10");
    EXPECT_EQ(cell.kind, gwsh::CellKind::Text);
}

TEST(ValueTextPure, NumericDigitsByScale) {
    // Precision 5, scale 2, digits 00123 -> 1.23; scale -2 -> 12300;
    // scale 7 -> 0.0000123; negative zero has no sign.
    GWNUMERIC n{};
    n.precision = 5;
    n.valid = 0x80;
    // Two decimal digits to a byte, the high half first: 00 12 30 reads 0, 0, 1, 2, 3, and the
    // sixth digit lies beyond the precision of 5.
    n.digits[0] = 0x00;
    n.digits[1] = 0x12;
    n.digits[2] = 0x30;
    const struct {
        int scale;
        uint8_t sign;
        const char *text;
    } cases[] = {{2, 0, "1.23"}, {0, 1, "-123"}, {-2, 0, "12300"}, {7, 1, "-0.0000123"}, {5, 0, "0.00123"}};
    // The digits stay at 123 and only the scale moves the point: 5 gives 0.00123, while -2 appends
    // two zeros.
    for (const auto &c : cases) {
        n.scale = static_cast<int8_t>(c.scale);
        n.sign = c.sign;
        EXPECT_EQ(gwsh::numeric_text(n), c.text);
    }
    GWNUMERIC zero{};
    zero.precision = 4;
    zero.scale = 2;
    zero.sign = 1;
    zero.valid = 0x80;
    EXPECT_EQ(gwsh::numeric_text(zero), "0.00");
}

TEST(ValueTextPure, FloatsReadBackToTheSameDouble) {
    // The values include a subnormal and an integer above 2^53, where too few digits would read
    // back as a neighbouring double. The comparison is exact.
    for (double v : {0.1, 1e300, -2.5e-310, 123456789012345678.0, 1.0 / 3}) {
        const std::string text = gwsh::float_text(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
    // Tested by its text because -0.0 equals 0.0, so reading it back would not reveal a lost sign.
    EXPECT_EQ(gwsh::float_text(-0.0), "-0");
    // The smallest value has no positive counterpart in 64 bits, so its digits cannot be had by
    // simply negating it. The last four are the decimals.
    EXPECT_EQ(gwsh::currency_text(INT64_MIN), "-922337203685477.5808");
    EXPECT_EQ(gwsh::currency_text(10000), "1.0000");
}

}  // namespace
