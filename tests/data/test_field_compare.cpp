// Comparing and converting runs of field values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/datetime_fixture.h"
#include "data/list_fixture.h"
#include "data/number_fixture.h"
#include "field_fixture.h"

namespace {

using datetimetest::parts;
using fieldtest::Field;
using streamtest::Stream;

// A value to put in a field: its type and how to set it; `null` leaves
// the value null.
struct Val {
    // Picks the member make() reads: number for Int, Float, Currency and Numeric, text for Text
    // and Binary, datetime for Datetime. It has no default, so each helper below gives it first in
    // its braces.
    int type;
    double number = 0;
    std::string text;
    bool null = false;
    GWDATETIME datetime{};
    uint32_t format = GWSTREAMFMT_NATIVE;
};
Val In(double v) { return {GWTYPE_INT, v}; }
Val Fl(double v) { return {GWTYPE_FLOAT, v}; }
Val Cu(double v) { return {GWTYPE_CURRENCY, v}; }
Val Nu(double v) { return {GWTYPE_NUMERIC, v}; }
Val Tx(const std::string &s, uint32_t format = GWSTREAMFMT_NATIVE) {
    Val v{GWTYPE_TEXT};
    v.text = s;
    v.format = format;
    return v;
}
Val Bi(uint32_t format, const std::string &bytes) {
    Val v{GWTYPE_BINARY};
    v.text = bytes;
    v.format = format;
    return v;
}
Val Dt(GWDATETIME d) {
    Val v{GWTYPE_DATETIME};
    v.datetime = d;
    return v;
}
// The type still matters for a null: make() takes the type of the whole field from the first
// value, even when that one is null.
Val Null(int type) {
    Val v{type};
    v.null = true;
    return v;
}

// A field of the values' type (all of one type) holding them in order.
GWFIELD make(const std::vector<Val> &values, int precision = 5, int scale = 2) {
    // values must not be empty, because front() is read for the type. The caller owns the returned
    // field and has to free it.
    GWFIELD f = 0;
    EXPECT_EQ(GWFieldAlloc(&f, values.front().type, GWINT(values.size())), 0u);
    // The precision and scale go in before the first value. With the defaults 5 and 2 there are
    // three digits before the point, so the largest magnitude is 999.99, which 1e10 in the table
    // exceeds.
    if (values.front().type == GWTYPE_NUMERIC) {
        EXPECT_EQ(GWFieldSetFormatNumber(f, 0, 0, precision, scale), 0u);
    }
    for (uint32_t k = 1; k <= values.size(); ++k) {
        const Val &v = values[k - 1];
        // Positions in a field start at 1, hence k - 1 for the vector. Skipping a null relies on a
        // newly allocated field holding nulls.
        if (v.null) continue;
        GWSTATUS rc = 0;
        if (v.type == GWTYPE_TEXT || v.type == GWTYPE_BINARY) {
            Stream s(v.format, v.text);
            rc = GWFieldSetStream(f, k, &s.s);
        } else if (v.type == GWTYPE_DATETIME) {
            rc = GWFieldSetDatetime(f, k, &v.datetime);
        } else if (v.type == GWTYPE_INT) {
            const GWINT i = GWINT(v.number);
            rc = GWFieldSetInt(f, k, &i);
        } else {
            // Currency and Numeric are set from a double as well, so Cu(2.5) here is the amount
            // 2.5 and not a scaled integer.
            rc = GWFieldSetFloat(f, k, &v.number);
        }
        EXPECT_EQ(rc, 0u);
    }
    return f;
}

class FieldCompare : public datetimetest::DatetimeTest {
protected:
    // The day is fixed, so two results differ by clock time and zone alone. A zone of 1 is one
    // hour ahead of zone 0: 10:00 in zone 1 is the same instant as 9:00 in zone 0.
    GWDATETIME at(int h, int mi, int s, int hu, int zone) {
        GWDATETIMEPARTS p = parts(2001, 1, 15, h, mi, s, hu, zone);
        GWDATETIME d{};
        EXPECT_EQ(GWDatetimeSetParts(&d, &p, 0), 0u);
        return d;
    }
};

struct CompareCase {
    const char *what;
    std::vector<Val> first, second;
    uint32_t count, flags;
    GWSTATUS status;
    GWINT result;
    bool symmetric = true;  // swapping the fields negates the result
};

TEST_F(FieldCompare, Table) {
    const double nan = std::nan("");
    const GWDATETIME ten1 = at(10, 0, 0, 0, 1), ten0 = at(10, 0, 0, 0, 0),
                     tenHalf = at(10, 0, 0, 50, 0), eleven1 = at(11, 0, 0, 0, 1),
                     nine0 = at(9, 0, 0, 0, 0);
    // Which side gets converted follows from the types, not from the argument order: the text " 5"
    // equals the int 5 either way round. APPROX can break the symmetry, as the tolerance depends
    // on the first value: 0.0 against 1e-26 is equal, 1e-26 against 0.0 is greater. LOCALTIME does
    // not override equal instants: 11:00 in zone 1 and 10:00 in zone 0 give 0 although the clocks
    // differ.
    const CompareCase table[] = {
        {"int against float", {In(5)}, {Fl(5.0)}, 1, 0, 0, 0},
        {"int against a larger float", {In(5)}, {Fl(5.5)}, 1, 0, 0, -1},
        {"null sorts last", {Null(GWTYPE_INT)}, {In(1)}, 1, 0, 0, 1},
        {"value before null", {In(1)}, {Null(GWTYPE_FLOAT)}, 1, 0, 0, -1},
        {"two nulls", {Null(GWTYPE_TEXT)}, {Null(GWTYPE_INT)}, 1, 0, 0, 0},
        {"exact floats differ", {Fl(1.0)}, {Fl(1.0 + 1e-12)}, 1, 0, 0, -1},
        {"approx floats", {Fl(1.0)}, {Fl(1.0 + 1e-12)}, 1, GWCOMPAREF_APPROX, 0, 0},
        {"approx needs one sign", {Fl(1e-30)}, {Fl(-1e-30)}, 1, GWCOMPAREF_APPROX, 0, 1},
        {"approx around zero", {Fl(0.0)}, {Fl(1e-26)}, 1, GWCOMPAREF_APPROX, 0, 0, false},
        {"approx takes the first's magnitude", {Fl(1e-26)}, {Fl(0.0)}, 1, GWCOMPAREF_APPROX, 0, 1,
         false},
        {"approx is relative", {Fl(1e6)}, {Fl(1e6 + 1)}, 1, GWCOMPAREF_APPROX, 0, -1},
        {"NaN after numbers", {Fl(nan)}, {Fl(1e300)}, 1, 0, 0, 1},
        {"NaN equals NaN", {Fl(nan)}, {Fl(nan)}, 1, 0, 0, 0},
        {"ran out first is less", {In(1), In(2)}, {In(1), In(2), In(3)}, 3, 0, 0, -1},
        {"other ran out", {In(1), In(2), In(3)}, {Fl(1), Fl(2)}, 3, 0, 0, 1},
        {"both ran out", {In(1), In(2)}, {In(1), In(2)}, 3, 0, 0, 0},
        {"count limits the run", {In(1), In(2)}, {In(1), In(3)}, 1, 0, 0, 0},
        {"first difference decides", {In(1), In(9)}, {In(2), In(0)}, 2, 0, 0, -1},
        {"text goes second", {Tx("7")}, {In(5)}, 1, 0, 0, 1},
        {"text against int", {In(5)}, {Tx(" 5")}, 1, 0, 0, 0},
        {"text that is no int", {In(5)}, {Tx("abc")}, 1, 0, 12803, 0},
        {"text against text", {Tx("abc")}, {Tx("abd")}, 1, 0, 0, -1},
        {"list against text", {Bi(GWSTREAMFMT_NUMBERLIST, listtest::number_list({1, 2}, {}))},
         {Tx("1, 2")}, 1, 0, 0, 0},
        {"float rounds to currency", {Cu(1.0)}, {Fl(1.00001)}, 1, 0, 0, 0},
        {"currency", {Cu(2.5)}, {In(3)}, 1, 0, 0, -1},
        {"numeric against float", {Nu(1.25)}, {Fl(1.25)}, 1, 0, 0, 0},
        {"numeric cuts the second", {Nu(1.25)}, {Fl(1.259)}, 1, 0, 0, 0},
        {"second too large", {Nu(1.25)}, {Fl(1e10)}, 1, 0, 0, -1},
        {"second too small", {Nu(1.25)}, {Fl(-1e10)}, 1, 0, 0, 1},
        {"too large, swapped", {Fl(1e10)}, {Nu(1.25)}, 1, 0, 0, 1},
        {"same instant", {Dt(ten1)}, {Dt(at(9, 0, 0, 0, 0))}, 1, 0, 0, 0},
        {"instants differ", {Dt(ten1)}, {Dt(ten0)}, 1, 0, 0, -1},
        {"same wall clock", {Dt(ten1)}, {Dt(ten0)}, 1, GWCOMPAREF_LOCALTIME, 0, 0},
        {"wall clock differs", {Dt(eleven1)}, {Dt(nine0)}, 1, GWCOMPAREF_LOCALTIME, 0, 1},
        {"an equal instant stays equal", {Dt(eleven1)}, {Dt(ten0)}, 1, GWCOMPAREF_LOCALTIME, 0, 0},
        {"hundredths count", {Dt(ten0)}, {Dt(tenHalf)}, 1, GWCOMPAREF_LOCALTIME, 0, -1},
        {"hundredths left out", {Dt(ten0)}, {Dt(tenHalf)}, 1, GWCOMPAREF_NOHUNDREDTHS, 0, 0},
        {"datetime against text", {Dt(nine0)}, {Tx("01/15/2001 09:00:00 AM")}, 1, 0, 0, 0},
        {"datetime against int", {Dt(nine0)}, {In(1)}, 1, 0, 12293, 0},
    };
    for (const CompareCase &c : table) {
        GWFIELD a = make(c.first), b = make(c.second);
        // No row expects 99, so a call that leaves result unwritten fails the check, also in the
        // failing rows, which expect 0.
        GWINT result = 99;
        EXPECT_EQ(GWFieldCompare(a, 1, b, 1, c.count, c.flags, &result), c.status) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        // Swapping the fields negates a successful result.
        if (c.status == 0 && c.symmetric) {
            ASSERT_EQ(GWFieldCompare(b, 1, a, 1, c.count, c.flags, &result), 0u) << c.what;
            EXPECT_EQ(result, -c.result) << c.what << " (swapped)";
        }
        GWFieldFree(a);
        GWFieldFree(b);
    }
}

TEST_F(FieldCompare, ChecksItsArguments) {
    GWFIELD a = make({In(1), In(2)}), b = make({In(1)});
    GWINT result = 5;
    EXPECT_EQ(GWFieldCompare(a, 1, b, 1, 1, 0, nullptr), 12302u);
    // 999 stands for a handle that no field has. result still holds 5 from its declaration, so the
    // 0 checked next proves that a failing call clears it.
    EXPECT_EQ(GWFieldCompare(999, 1, b, 1, 1, 0, &result), 12809u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GWFieldCompare(a, 1, 999, 1, 1, 0, &result), 12809u);
    EXPECT_EQ(GWFieldCompare(a, 0, b, 1, 1, 0, &result), 12297u);
    EXPECT_EQ(GWFieldCompare(a, 1, b, 2, 1, 0, &result), 12291u);
    // From the second value of a: 2 against 1.
    ASSERT_EQ(GWFieldCompare(a, 2, b, 1, 5, 0, &result), 0u);
    EXPECT_EQ(result, 1);
    // result is 1 from the call before, so the 0 must have been written: an empty run counts as
    // equal.
    ASSERT_EQ(GWFieldCompare(a, 1, b, 1, 0, 0, &result), 0u);
    EXPECT_EQ(result, 0);
    GWFieldFree(a);
    GWFieldFree(b);
}

// The values of an Int field as text, "-" for null.
std::string ints(GWFIELD f) {
    std::string out;
    for (uint32_t k = 1; k <= GWFieldGetValueCount(f); ++k) {
        GWINT v = 0;
        int isNull = 0;
        EXPECT_EQ(GWFieldGetInt(f, k, &v, &isNull), 0u);
        out += isNull ? "-" : std::to_string(v);
        out += ' ';
    }
    return out;
}

class FieldConvert : public FieldCompare {};

TEST_F(FieldConvert, OverlappingRunsMoveLikeMemmove) {
    // Each row starts again from 1 2 3 4 5. In the first, copying upwards from the front would
    // spread the 1 and give 1 1 1 1 5. In the third, the destination has room for three values
    // from position 3, so a count of 9 moves three.
    struct {
        uint32_t to, from, count;
        const char *after;
    } table[] = {
        {2, 1, 3, "1 1 2 3 5 "},  // up: read before overwritten
        {1, 2, 3, "2 3 4 4 5 "},  // down
        {3, 1, 9, "1 2 1 2 3 "},  // cut to what both sides have
        {2, 2, 4, "1 2 3 4 5 "},  // the same values: nothing to do
        {5, 1, 1, "1 2 3 4 1 "},
    };
    for (const auto &row : table) {
        GWFIELD f = make({In(1), In(2), In(3), In(4), In(5)});
        ASSERT_EQ(GWFieldConvert(f, row.to, f, row.from, row.count), 0u);
        EXPECT_EQ(ints(f), row.after) << row.to << " <- " << row.from;
        GWFieldFree(f);
    }
}

TEST_F(FieldConvert, TextRunsWithinOneFieldKeepTheirBytes) {
    // The lengths differ, so a value with its old length and new bytes, or the reverse, would
    // show. Values 1 and 2 go to 2 and 3: "bb" has to be read before "a" replaces it.
    GWFIELD f = make({Tx("a"), Tx("bb"), Tx("ccc")});
    ASSERT_EQ(GWFieldConvert(f, 2, f, 1, 2), 0u);
    ASSERT_EQ(GWFieldConvert(f, 3, f, 3, 1), 0u);  // a value onto itself
    std::string all;
    for (uint32_t k = 1; k <= 3; ++k) {
        Stream s;
        ASSERT_EQ(GWFieldGetStream(f, k, 0, &s.s, nullptr), 0u);
        all += s.bytes() + "|";
    }
    EXPECT_EQ(all, "a|a|bb|");
    GWFieldFree(f);
}

TEST_F(FieldConvert, NullsCarryOverAndTheFirstFailureStops) {
    // One value of each kind: a number, a null, a text that is no int, and a number after it that
    // must not be reached. The 9s in the target show which positions were written.
    GWFIELD from = make({Tx("1"), Null(GWTYPE_TEXT), Tx("x"), Tx("4")});
    GWFIELD to = make({In(9), In(9), In(9), In(9)});
    EXPECT_EQ(GWFieldConvert(to, 1, from, 1, 4), 12803u);
    EXPECT_EQ(ints(to), "1 - 9 9 ");  // earlier values stay, later ones untouched
    EXPECT_EQ(GWFieldConvert(to, 1, from, 0, 1), 12297u);
    EXPECT_EQ(GWFieldConvert(to, 5, from, 1, 1), 12291u);
    EXPECT_EQ(GWFieldConvert(to, 1, from, 5, 1), 12291u);
    EXPECT_EQ(GWFieldConvert(to, 0, from, 9, 1), 12291u);  // the source is checked first
    EXPECT_EQ(GWFieldConvert(999, 1, from, 1, 1), 12809u);
    EXPECT_EQ(GWFieldConvert(to, 1, 999, 1, 1), 12809u);
    ASSERT_EQ(GWFieldConvert(to, 3, from, 4, 0), 0u);
    EXPECT_EQ(ints(to), "1 - 9 9 ");
    // Into text the destination's stream format is used.
    GWFIELD text = make({Tx("")});
    // The format belongs to the field, not to the call, so it is set before converting. The int 1
    // then arrives as two-byte text although the field was filled with native text.
    ASSERT_EQ(GWFieldSetFormatStream(text, 0, 0, GWSTREAMFMT_UNICODE), 0u);
    ASSERT_EQ(GWFieldConvert(text, 1, to, 1, 1), 0u);
    Stream s;
    ASSERT_EQ(GWFieldGetStream(text, 1, 0, &s.s, nullptr), 0u);
    EXPECT_EQ(s.s.format, GWSTREAMFMT_UNICODE);
    EXPECT_EQ(s.bytes(), streamtest::ucs2("1"));
    GWFieldFree(from);
    GWFieldFree(to);
    GWFieldFree(text);
}

}  // namespace
