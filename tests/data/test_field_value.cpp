// Field values: direct access, null indicators, typed getters and setters,
// and formats.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "data/datetime_fixture.h"
#include "data/field_store.h"
#include "data/list_fixture.h"
#include "data/number_fixture.h"
#include "field_fixture.h"

namespace {

using fieldtest::changed_holders;
using fieldtest::Field;
using streamtest::Stream;
using streamtest::ucs2;

// Checks how a field keeps, converts and hands out its values: an array of values with a parallel
// array of null indicator words, both numbered from 1. Tests put a value in with a typed setter or
// straight through the buffer, then read it back with a getter of the same or another type. Values
// start out null, and setting a format drops what was stored. The fixture collects definition
// changes in one shared list, which it empties before a test runs. Three codes recur: 12297 for
// index 0, 12291 for an index past the last value and 12809 for an unknown field.
class FieldValue : public datetimetest::DatetimeTest {
protected:
    // The shared list is emptied before the hook goes in, so a test sees no holders recorded by an
    // earlier one.
    void SetUp() override {
        DatetimeTest::SetUp();
        changed_holders().clear();
        gw::field_set_changed_hook(fieldtest::record_changed);
    }
    // Undoes SetUp in reverse: the hook goes first, so nothing the base class does while tearing
    // down is recorded.
    void TearDown() override {
        gw::field_set_changed_hook(nullptr);
        DatetimeTest::TearDown();
    }
};

TEST_F(FieldValue, BufferPointsIntoTheValuesAndIndicators) {
    Field f(GWTYPE_INT, 3);
    // Both pointers start as non-null junk, so finding them null after the failed call proves that
    // the call cleared them.
    void *v = reinterpret_cast<void *>(1);
    uint32_t *n = reinterpret_cast<uint32_t *>(1);
    EXPECT_EQ(GWFieldGetBuffer(f, 0, &v, &n), 12297u);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(GWFieldGetBuffer(f, 4, &v, &n), 12291u);
    EXPECT_EQ(GWFieldGetBuffer(999, 1, &v, &n), 12809u);
    void *first = nullptr;
    // Either out pointer may be null when the caller wants just the other one.
    ASSERT_EQ(GWFieldGetBuffer(f, 1, &first, nullptr), 0u);
    ASSERT_EQ(GWFieldGetBuffer(f, 3, &v, &n), 0u);
    // Values 1 and 3 lie two GWINTs apart, 2 * 4 = 8 bytes, so a caller may step through the
    // values from the first pointer.
    EXPECT_EQ(static_cast<char *>(v) - static_cast<char *>(first), 8);  // one array
    EXPECT_EQ(*n, 1u);
    *static_cast<GWINT *>(v) = 42;
    *n = 0;
    // The value and its indicator were written through the raw pointers with no setter involved;
    // the getter must see both, which shows that the buffer is the storage itself and not a copy.
    GWINT got = 0;
    int isNull = 1;
    ASSERT_EQ(GWFieldGetInt(f, 3, &got, &isNull), 0u);
    EXPECT_EQ(got, 42);
    EXPECT_EQ(isNull, 0);
}

// GWFieldIsNull turns the stored word into 0 or 1 and also answers 1 for a bad index or an unknown
// field. A result of 1 therefore does not prove that the value exists.
TEST_F(FieldValue, NullIndicatorsAreWordsAsGiven) {
    Field f(GWTYPE_FLOAT, 2);
    EXPECT_EQ(GWFieldIsNull(f, 1), 1);
    EXPECT_EQ(GWFieldIsNull(f, 0), 1);
    EXPECT_EQ(GWFieldIsNull(f, 3), 1);
    EXPECT_EQ(GWFieldIsNull(555, 1), 1);
    ASSERT_EQ(GWFieldSetNull(f, 1, 0), 0u);
    EXPECT_EQ(GWFieldIsNull(f, 1), 0);
    ASSERT_EQ(GWFieldSetNull(f, 1, 7), 0u);
    EXPECT_EQ(GWFieldIsNull(f, 1), 1);
    // The word in the buffer is still the 7 that was given, although GWFieldIsNull reported it as
    // 1. Code reading indicators directly must test for nonzero, not for 1.
    uint32_t *n = nullptr;
    ASSERT_EQ(GWFieldGetBuffer(f, 1, nullptr, &n), 0u);
    EXPECT_EQ(*n, 7u);
    EXPECT_EQ(GWFieldSetNull(f, 0, 0), 12297u);
    EXPECT_EQ(GWFieldSetNull(f, 3, 0), 12291u);
    EXPECT_EQ(GWFieldSetNull(555, 1, 0), 12809u);
}

// Reading a null value succeeds with status 0, so a caller who ignores the flag cannot tell a null
// from a real zero. The out variables start with other contents to show that the getter overwrites
// them.
TEST_F(FieldValue, NullValuesReadAsZeroWithTheFlag) {
    Field i(GWTYPE_INT, 1), c(GWTYPE_CURRENCY, 1), n(GWTYPE_NUMERIC, 1), d(GWTYPE_DATETIME, 1),
        t(GWTYPE_TEXT, 1);
    int isNull = 0;
    GWINT iv = 5;
    ASSERT_EQ(GWFieldGetInt(i, 1, &iv, &isNull), 0u);
    EXPECT_EQ(iv, 0);
    EXPECT_EQ(isNull, 1);
    GWCURRENCY cv = 5;
    isNull = 0;
    ASSERT_EQ(GWFieldGetCurrency(c, 1, &cv, &isNull), 0u);
    EXPECT_EQ(cv, 0);
    EXPECT_EQ(isNull, 1);
    GWNUMERIC nv = numbertest::numeric(3, 1, "123");
    ASSERT_EQ(GWFieldGetNumeric(n, 1, &nv, &isNull), 0u);
    // The whole record is compared, so a null numeric also clears the precision 3 and scale 1 that
    // the caller's record came with.
    const GWNUMERIC zero{};
    EXPECT_EQ(std::memcmp(&nv, &zero, sizeof nv), 0);
    GWDATETIME dv{1, 2};
    ASSERT_EQ(GWFieldGetDatetime(d, 1, &dv, &isNull), 0u);
    // Datetimes are the exception to reading as zero: a null one has all bits set in both parts.
    EXPECT_EQ(dv.ticks, 0xFFFFFFFFu);
    EXPECT_EQ(dv.date, 0xFFFFFFFFu);
    // Without an out value only the flag is reported; text is emptied.
    isNull = 0;
    // The field is an INT read through the FLOAT getter, so the flag is reported across types as
    // well.
    EXPECT_EQ(GWFieldGetFloat(i, 1, nullptr, &isNull), 0u);
    EXPECT_EQ(isNull, 1);
    Stream s(GWSTREAMFMT_NATIVE, "old");
    isNull = 0;
    ASSERT_EQ(GWFieldGetStream(t, 1, 0, &s.s, &isNull), 0u);
    EXPECT_EQ(isNull, 1);
    EXPECT_EQ(s.s.length, 0u);
    // The stream getter insists on an out stream, unlike the float getter above, which accepts
    // null when just the flag is wanted.
    EXPECT_EQ(GWFieldGetStream(t, 1, 0, nullptr, &isNull), 12808u);
}

// Value 2 is set while value 1 stays untouched, so a setter writing to the wrong element would
// show up in the indicators as well as in the values.
TEST_F(FieldValue, OwnTypesGoInAndOutUnchanged) {
    Field i(GWTYPE_INT, 2), fl(GWTYPE_FLOAT, 2), c(GWTYPE_CURRENCY, 2), n(GWTYPE_NUMERIC, 2),
        d(GWTYPE_DATETIME, 2);
    const GWINT iv = INT_MIN;
    // Negative zero compares equal to zero, so the check further down looks at the sign bit
    // instead of using EXPECT_EQ.
    const GWFLOAT fv = -0.0;
    const GWCURRENCY cv = INT64_MIN + 1;
    const GWNUMERIC nv = numbertest::numeric(7, 3, "1234567", true);
    const GWDATETIME dv{4710900, 2451925};
    ASSERT_EQ(GWFieldSetInt(i, 2, &iv), 0u);
    ASSERT_EQ(GWFieldSetFloat(fl, 2, &fv), 0u);
    ASSERT_EQ(GWFieldSetCurrency(c, 2, &cv), 0u);
    ASSERT_EQ(GWFieldSetNumeric(n, 2, &nv), 0u);
    ASSERT_EQ(GWFieldSetDatetime(d, 2, &dv), 0u);
    for (GWFIELD h : {i.h, fl.h, c.h, n.h, d.h}) {
        EXPECT_EQ(GWFieldIsNull(h, 1), 1);
        EXPECT_EQ(GWFieldIsNull(h, 2), 0);
    }
    GWINT io;
    GWFLOAT fo;
    GWCURRENCY co;
    // The out record is zeroed beforehand, yet it must come back byte for byte as the stored one,
    // with precision 7 and scale 3 included.
    GWNUMERIC no{};
    GWDATETIME dout;
    ASSERT_EQ(GWFieldGetInt(i, 2, &io, nullptr), 0u);
    ASSERT_EQ(GWFieldGetFloat(fl, 2, &fo, nullptr), 0u);
    ASSERT_EQ(GWFieldGetCurrency(c, 2, &co, nullptr), 0u);
    ASSERT_EQ(GWFieldGetNumeric(n, 2, &no, nullptr), 0u);
    ASSERT_EQ(GWFieldGetDatetime(d, 2, &dout, nullptr), 0u);
    EXPECT_EQ(io, iv);
    EXPECT_TRUE(std::signbit(fo));
    EXPECT_EQ(co, cv);
    EXPECT_EQ(std::memcmp(&no, &nv, sizeof no), 0);
    EXPECT_EQ(dout.ticks, dv.ticks);
    EXPECT_EQ(dout.date, dv.date);
    // A numeric no created record can be is refused.
    GWNUMERIC bad = nv;
    // Value 1 was null before the refused call and must still be null after it.
    bad.scale = -100;
    bad.precision = 88;
    EXPECT_EQ(GWFieldSetNumeric(n, 1, &bad), 12806u);
    EXPECT_EQ(GWFieldIsNull(n, 1), 1);
}

// Passes a null value pointer to the setters in every call. Index 0 and index 2 still give the
// index codes, so the index is looked at before the pointer; the pointer's own code appears once
// field and index are good.
TEST_F(FieldValue, SettersCheckIndexThenValuePointer) {
    struct Setter {
        int type;
        // Lambdas without captures convert to plain function pointers, which lets setters with
        // different value types share one table signature.
        GWSTATUS (*set)(GWFIELD, uint32_t);
        // The code for a missing value depends on the setter, not on a common "null pointer"
        // status.
        GWSTATUS code;
    } setters[] = {
        {GWTYPE_INT, [](GWFIELD f, uint32_t i) { return GWFieldSetInt(f, i, nullptr); }, 12803},
        {GWTYPE_FLOAT, [](GWFIELD f, uint32_t i) { return GWFieldSetFloat(f, i, nullptr); }, 12804},
        {GWTYPE_CURRENCY, [](GWFIELD f, uint32_t i) { return GWFieldSetCurrency(f, i, nullptr); },
         12805},
        {GWTYPE_NUMERIC, [](GWFIELD f, uint32_t i) { return GWFieldSetNumeric(f, i, nullptr); },
         12806},
        {GWTYPE_DATETIME, [](GWFIELD f, uint32_t i) { return GWFieldSetDatetime(f, i, nullptr); },
         12807},
        {GWTYPE_TEXT, [](GWFIELD f, uint32_t i) { return GWFieldSetStream(f, i, nullptr); }, 12808},
        {GWTYPE_FIELDLIST,
         [](GWFIELD f, uint32_t i) { return GWFieldSetFieldlist(f, i, nullptr); }, 12307},
        {GWTYPE_CONNECTION,
         [](GWFIELD f, uint32_t i) { return GWFieldSetConnection(f, i, nullptr); }, 12308},
    };
    for (const Setter &s : setters) {
        Field f(s.type, 1);
        EXPECT_EQ(s.set(f, 0), 12297u) << s.type;
        EXPECT_EQ(s.set(f, 2), 12291u) << s.type;
        EXPECT_EQ(s.set(4711, 1), 12809u) << s.type;
        EXPECT_EQ(s.set(f, 1), s.code) << s.type;
        // The four refused calls must not have cleared the null indicator.
        EXPECT_EQ(GWFieldIsNull(f, 1), 1);
    }
}

// A setter converts from its own type to the field's type, and a getter converts back the other
// way. The caller's choice of function names the type of the variable, not that of the field.
TEST_F(FieldValue, OtherTypesConvertOnTheWay) {
    Field text(GWTYPE_TEXT, 2);
    const GWINT seven = 7;
    ASSERT_EQ(GWFieldSetInt(text, 1, &seven), 0u);
    void *v = nullptr;
    ASSERT_EQ(GWFieldGetBuffer(text, 1, &v, nullptr), 0u);
    const GWSTREAM *value = static_cast<GWSTREAM *>(v);
    EXPECT_EQ(value->format, GWSTREAMFMT_NATIVE);
    EXPECT_EQ(std::string(value->buffer, value->length), "7");

    // Reading a number from text skips the leading blank and stops at the first character that
    // does not belong: " 12x" gives 12 with status 0.
    Stream odd(GWSTREAMFMT_NATIVE, " 12x");
    ASSERT_EQ(GWFieldSetStream(text, 2, &odd.s), 0u);
    GWINT i = 0;
    ASSERT_EQ(GWFieldGetInt(text, 2, &i, nullptr), 0u);
    EXPECT_EQ(i, 12);

    Field fl(GWTYPE_FLOAT, 1);
    // Float to int drops the fraction toward zero, so -2.7 gives -2 and not -3, and the loss is
    // not reported.
    const GWFLOAT minus = -2.7;
    ASSERT_EQ(GWFieldSetFloat(fl, 1, &minus), 0u);
    ASSERT_EQ(GWFieldGetInt(fl, 1, &i, nullptr), 0u);
    EXPECT_EQ(i, -2);

    Field bin(GWTYPE_BINARY, 1);
    // A number list read as an int yields its first number, 4.5 cut to 4. Here the status is 12801
    // although the value is delivered, so callers must not take that code to mean that nothing was
    // written.
    Stream list(GWSTREAMFMT_NUMBERLIST, listtest::number_list({4.5, 9}, {}));
    ASSERT_EQ(GWFieldSetStream(bin, 1, &list.s), 0u);
    ASSERT_EQ(GWFieldGetInt(bin, 1, &i, nullptr), 12801u);
    EXPECT_EQ(i, 4);

    // A numeric out value keeps its precision and scale.
    GWNUMERIC n = numbertest::numeric(5, 2, "00000");
    // The caller's record asks for 5 digits with 2 after the point, so -2.7 becomes the digits
    // 00270, meaning 2.70, with the sign held apart as 1 for negative.
    ASSERT_EQ(GWFieldGetNumeric(fl, 1, &n, nullptr), 0u);
    EXPECT_EQ(n.precision, 5);
    EXPECT_EQ(numbertest::digits(n), "00270");
    EXPECT_EQ(n.sign, 1);
}

// Conversion has to succeed before the stored value or its indicator is touched. Value 1 holds 5
// and value 2 is null, so both states are seen to survive a failure.
TEST_F(FieldValue, AFailedSetLeavesValueAndIndicator) {
    Field i(GWTYPE_INT, 2);
    const GWINT five = 5;
    ASSERT_EQ(GWFieldSetInt(i, 1, &five), 0u);
    // NaN has no integer counterpart, so it is an error and is not saturated like the large number
    // below.
    const GWFLOAT nan = std::nan("");
    EXPECT_EQ(GWFieldSetFloat(i, 1, &nan), 12803u);
    EXPECT_EQ(GWFieldSetFloat(i, 2, &nan), 12803u);
    GWINT got = 0;
    ASSERT_EQ(GWFieldGetInt(i, 1, &got, nullptr), 0u);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(GWFieldIsNull(i, 2), 1);
    Stream abc(GWSTREAMFMT_NATIVE, "abc");
    EXPECT_EQ(GWFieldSetStream(i, 2, &abc.s), 12803u);
    EXPECT_EQ(GWFieldIsNull(i, 2), 1);
    // A saturated value is a value: delivered, and no longer null.
    const GWFLOAT big = 3e9;
    // 3e9 lies above INT_MAX, which is 2147483647, so the stored value is clamped to that limit.
    EXPECT_EQ(GWFieldSetFloat(i, 2, &big), 12801u);
    EXPECT_EQ(GWFieldIsNull(i, 2), 0);
    ASSERT_EQ(GWFieldGetInt(i, 2, &got, nullptr), 0u);
    EXPECT_EQ(got, INT_MAX);

    // Text that does not fit a limited value stream leaves the old text.
    Field t(GWTYPE_TEXT, 1);
    // The limit is set before the text, because setting a format empties and nulls the values.
    // Flags of 0 mean that long text is refused, not cut.
    ASSERT_EQ(GWFieldSetFormatStream(t, 0, 3, GWSTREAMFMT_NATIVE), 0u);
    Stream ok(GWSTREAMFMT_NATIVE, "ab");
    ASSERT_EQ(GWFieldSetStream(t, 1, &ok.s), 0u);
    const GWINT wide = 123456;
    // Six digits do not fit in 3 characters. The status is the same 12801 as for the saturated
    // int, but here nothing was stored, so the code alone does not tell whether the value changed.
    EXPECT_EQ(GWFieldSetInt(t, 1, &wide), 12801u);
    Stream out;
    ASSERT_EQ(GWFieldGetStream(t, 1, 0, &out.s, nullptr), 0u);
    EXPECT_EQ(out.bytes(), "ab");
}

// A format of 0 in GWFieldGetStream leaves the choice to the field: text comes back in the format
// it was stored in, binary as a blob, an int as native text. A nonzero format asks for a
// conversion.
TEST_F(FieldValue, StreamsKeepOrChooseTheirFormat) {
    Field t(GWTYPE_TEXT, 1), b(GWTYPE_BINARY, 1), i(GWTYPE_INT, 1);
    Stream wide(GWSTREAMFMT_UNICODE, ucs2("hi"));
    ASSERT_EQ(GWFieldSetStream(t, 1, &wide.s), 0u);
    Stream out;
    ASSERT_EQ(GWFieldGetStream(t, 1, 0, &out.s, nullptr), 0u);
    EXPECT_EQ(out.s.format, GWSTREAMFMT_UNICODE);
    EXPECT_EQ(out.bytes(), ucs2("hi"));
    // The same out stream held UCS-2 a moment ago; the requested format replaces that one.
    ASSERT_EQ(GWFieldGetStream(t, 1, GWSTREAMFMT_NATIVE, &out.s, nullptr), 0u);
    EXPECT_EQ(out.bytes(), "hi");

    // Text into a binary field becomes a blob of its bytes.
    Stream text(GWSTREAMFMT_NATIVE, "xyz");
    ASSERT_EQ(GWFieldSetStream(b, 1, &text.s), 0u);
    ASSERT_EQ(GWFieldGetStream(b, 1, 0, &out.s, nullptr), 0u);
    EXPECT_EQ(out.s.format, GWSTREAMFMT_BLOB);
    EXPECT_EQ(out.bytes(), "xyz");

    // Other types as text, or as binary for a binary format.
    const GWINT v = -42;
    ASSERT_EQ(GWFieldSetInt(i, 1, &v), 0u);
    ASSERT_EQ(GWFieldGetStream(i, 1, 0, &out.s, nullptr), 0u);
    EXPECT_EQ(out.s.format, GWSTREAMFMT_NATIVE);
    EXPECT_EQ(out.bytes(), "-42");
    ASSERT_EQ(GWFieldGetStream(i, 1, GWSTREAMFMT_NUMBERLIST, &out.s, nullptr), 0u);
    EXPECT_EQ(out.bytes(), listtest::number_list({-42}, {}));
    // The caller's stream keeps its limit.
    Stream small;
    // The text "-42" needs three characters and the stream admits two, so the getter reports 12801
    // and does not enlarge the caller's stream.
    ASSERT_EQ(GWStreamCreate(&small.s, 2, 0, GWSTREAMFMT_NATIVE), 0u);
    EXPECT_EQ(GWFieldGetStream(i, 1, 0, &small.s, nullptr), 12801u);
}

// Handle values are matched strictly by field type: a list handle goes into a list field, a
// connection into a connection field, and other pairings give 12293 with no conversion tried.
TEST_F(FieldValue, HandlesNeedTheirOwnFieldTypes) {
    Field l(GWTYPE_FIELDLIST, 1), c(GWTYPE_CONNECTION, 1), i(GWTYPE_INT, 1);
    // The test creates no list or connection with these numbers, and the setters still accept
    // them, so a stored handle is no proof that its object exists.
    const GWFIELDLIST list = 12;
    const GWCONNECTION pool = -3;
    GWFIELDLIST lo = 9;
    GWCONNECTION co = 9;
    int isNull = 0;
    ASSERT_EQ(GWFieldGetFieldlist(l, 1, &lo, &isNull), 0u);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(isNull, 1);
    EXPECT_EQ(GWFieldSetFieldlist(i, 1, &list), 12293u);
    EXPECT_EQ(GWFieldSetConnection(l, 1, &pool), 12293u);
    EXPECT_EQ(GWFieldGetConnection(l, 1, &co, nullptr), 12293u);
    EXPECT_EQ(GWFieldGetFieldlist(i, 1, &lo, nullptr), 12293u);
    ASSERT_EQ(GWFieldSetFieldlist(l, 1, &list), 0u);
    ASSERT_EQ(GWFieldSetConnection(c, 1, &pool), 0u);
    ASSERT_EQ(GWFieldGetFieldlist(l, 1, &lo, &isNull), 0u);
    ASSERT_EQ(GWFieldGetConnection(c, 1, &co, nullptr), 0u);
    EXPECT_EQ(lo, 12);
    EXPECT_EQ(isNull, 0);
    EXPECT_EQ(co, -3);
    // Their values convert to nothing else.
    GWINT iv = 0;
    EXPECT_EQ(GWFieldGetInt(l, 1, &iv, nullptr), 12293u);
    Stream out;
    EXPECT_EQ(GWFieldGetStream(c, 1, 0, &out.s, nullptr), 12293u);
}

TEST_F(FieldValue, NumberFormatsAreCheckedAndRecreateNumerics) {
    Field n(GWTYPE_NUMERIC, 2), t(GWTYPE_TEXT, 1);
    // Holder 8 is registered so that the check for recorded changes at the end is made on a field
    // that has a holder.
    ASSERT_EQ(gw::field_hold(n, 8), 0u);
    const GWNUMERIC v = numbertest::numeric(3, 1, "125");
    ASSERT_EQ(GWFieldSetNumeric(n, 1, &v), 0u);
    // The outs start at 9, so the zero sum below shows that the failed call cleared them.
    uint32_t flags = 9, length = 9;
    GWINT precision = 9, scale = 9;
    EXPECT_EQ(GWFieldGetFormatNumber(t, &flags, &length, &precision, &scale), 12546u);
    EXPECT_EQ(flags + length + uint32_t(precision) + uint32_t(scale), 0u);
    EXPECT_EQ(GWFieldGetFormatNumber(777, &flags, &length, &precision, &scale), 12809u);
    EXPECT_EQ(GWFieldSetFormatNumber(t, 0, 0, 5, 2), 12546u);
    // Precision 89 is refused, and so is 88 with a scale of -40, both with the code that a bad
    // numeric value gets.
    EXPECT_EQ(GWFieldSetFormatNumber(n, 1, 2, 89, 0), 12806u);
    EXPECT_EQ(GWFieldSetFormatNumber(n, 1, 2, 88, -40), 12806u);
    EXPECT_EQ(GWFieldIsNull(n, 1), 0);  // refused: nothing changed
    ASSERT_EQ(GWFieldSetFormatNumber(n, 1, 2, 10, 4), 0u);
    ASSERT_EQ(GWFieldGetFormatNumber(n, &flags, &length, &precision, &scale), 0u);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(precision, 10);
    EXPECT_EQ(scale, 4);
    // Value 1 held 12.5 and is not rescaled to the new format: it is dropped, and both values
    // become null zeros of ten digits. Callers must set the format before they store values.
    for (uint32_t k = 1; k <= 2; ++k) {
        EXPECT_EQ(GWFieldIsNull(n, k), 1);
        void *p = nullptr;
        ASSERT_EQ(GWFieldGetBuffer(n, k, &p, nullptr), 0u);
        GWNUMERIC *value = static_cast<GWNUMERIC *>(p);
        EXPECT_EQ(value->precision, 10);
        EXPECT_EQ(value->scale, 4);
        EXPECT_EQ(numbertest::digits(*value), "0000000000");
    }
    // A text value now lands in the new precision and scale.
    Stream text(GWSTREAMFMT_NATIVE, "3.14159");
    ASSERT_EQ(GWFieldSetStream(n, 2, &text.s), 0u);
    void *p = nullptr;
    ASSERT_EQ(GWFieldGetBuffer(n, 2, &p, nullptr), 0u);
    // With scale 4, 3.14159 becomes 3.1415, cut and not rounded to 3.1416, then padded on the left
    // to ten digits.
    EXPECT_EQ(numbertest::digits(*static_cast<GWNUMERIC *>(p)), "0000031415");
    EXPECT_TRUE(changed_holders().empty());  // formats are not definition changes
    gw::field_release(n, 8);
    // The handle is cleared once the hold is given back, so the helper object no longer refers to
    // this field.
    n.h = 0;
}

TEST_F(FieldValue, DatetimeFormatsBelongToDatetimes) {
    Field d(GWTYPE_DATETIME, 2), i(GWTYPE_INT, 1);
    // A value is stored first, because the last check wants to see that setting the format made it
    // null.
    const GWDATETIME v{100, 2451925};
    ASSERT_EQ(GWFieldSetDatetime(d, 2, &v), 0u);
    uint32_t a = 1, b = 1;
    EXPECT_EQ(GWFieldGetFormatDatetime(i, &a, &b), 12546u);
    EXPECT_EQ(a + b, 0u);
    EXPECT_EQ(GWFieldSetFormatDatetime(i, 1, 2), 12546u);
    ASSERT_EQ(GWFieldSetFormatDatetime(d, 0xABCD, 0x1234), 0u);
    ASSERT_EQ(GWFieldGetFormatDatetime(d, &a, &b), 0u);
    // The two numbers come back exactly as given.
    EXPECT_EQ(a, 0xABCDu);
    EXPECT_EQ(b, 0x1234u);
    EXPECT_EQ(GWFieldIsNull(d, 2), 1);
}

TEST_F(FieldValue, StreamFormatsEmptyAndNullEveryValue) {
    Field t(GWTYPE_TEXT, 3), n(GWTYPE_NUMERIC, 1);
    for (uint32_t k = 1; k <= 3; ++k) {
        Stream s(GWSTREAMFMT_NATIVE, "value " + std::to_string(k));
        ASSERT_EQ(GWFieldSetStream(t, k, &s.s), 0u);
    }
    uint32_t flags = 1, max = 1, format = 1;
    EXPECT_EQ(GWFieldGetFormatStream(n, &flags, &max, &format), 12546u);
    EXPECT_EQ(flags + max + format, 0u);
    EXPECT_EQ(GWFieldSetFormatStream(n, 0, 0, GWSTREAMFMT_NATIVE), 12546u);
    // A fixed stream of no length cannot be made: refused before any change.
    EXPECT_EQ(GWFieldSetFormatStream(t, GWSTREAMF_FIXED, 0, GWSTREAMFMT_NATIVE), 12303u);
    // The value stored earlier is still there, so the new format is checked before the old values
    // are emptied.
    EXPECT_EQ(GWFieldIsNull(t, 1), 0);

    // The field's truncate flag is set before the format, and the value streams checked in the
    // loop carry it together with the format's own flag.
    ASSERT_EQ(GWFieldSetFlags(t, GWFIELDF_TRUNCATE), 0u);
    ASSERT_EQ(GWFieldSetFormatStream(t, GWSTREAMF_NOCASE, 4, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWFieldGetFormatStream(t, &flags, &max, &format), 0u);
    // The format reports NOCASE alone; truncation stays a flag of the field, even though the value
    // streams show both.
    EXPECT_EQ(flags, GWSTREAMF_NOCASE);
    EXPECT_EQ(max, 4u);
    EXPECT_EQ(format, GWSTREAMFMT_VMBCS);
    for (uint32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(GWFieldIsNull(t, k), 1);
        void *p = nullptr;
        ASSERT_EQ(GWFieldGetBuffer(t, k, &p, nullptr), 0u);
        const GWSTREAM *s = static_cast<GWSTREAM *>(p);
        EXPECT_EQ(s->length, 0u);
        EXPECT_EQ(s->maxLength, 4u);
        EXPECT_EQ(s->format, GWSTREAMFMT_VMBCS);
        // The mask limits the comparison to the low 24 bits of the flags.
        EXPECT_EQ(s->flags & 0xFFFFFFu, GWSTREAMF_NOCASE | GWSTREAMF_TRUNCATE);
    }
    // The field truncates now: long text is cut to the maximum length.
    Stream longer(GWSTREAMFMT_VMBCS, "abcdefgh");
    ASSERT_EQ(GWFieldSetStream(t, 1, &longer.s), 0u);
    Stream out;
    ASSERT_EQ(GWFieldGetStream(t, 1, 0, &out.s, nullptr), 0u);
    EXPECT_EQ(out.bytes(), "abcd");
    const GWINT big = 1234567;
    // Converted values are cut too: 1234567 is stored as "1234" with status 0, whereas a field
    // without the truncate flag refuses such a number.
    ASSERT_EQ(GWFieldSetInt(t, 2, &big), 0u);
    ASSERT_EQ(GWFieldGetStream(t, 2, 0, &out.s, nullptr), 0u);
    EXPECT_EQ(out.bytes(), "1234");
}

}  // namespace
