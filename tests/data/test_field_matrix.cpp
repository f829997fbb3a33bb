// The conversion matrix, pair by pair: every source type against every
// target type with a normal, a boundary and a failing value.  Each case
// runs twice: through the matrix itself and through GWFieldConvert between
// two one-value fields, which must agree and must leave the destination
// null when no value is delivered.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/datetime_fixture.h"
#include "data/field_matrix.h"
#include "data/list_fixture.h"
#include "data/number_fixture.h"
#include "data/stream_fixture.h"

namespace {

using listtest::number_list;
using listtest::text_list;
using streamtest::Stream;
using streamtest::ucs2;

constexpr uint32_t NAT = GWSTREAMFMT_NATIVE;
constexpr uint32_t VMB = GWSTREAMFMT_VMBCS;
constexpr uint32_t UNI = GWSTREAMFMT_UNICODE;
constexpr uint32_t BLOB = GWSTREAMFMT_BLOB;
constexpr uint32_t NL = GWSTREAMFMT_NUMBERLIST;
constexpr uint32_t DL = GWSTREAMFMT_DATETIMELIST;
constexpr uint32_t TL = GWSTREAMFMT_TEXTLIST;

// A value of a type: the bytes of its record, or a stream's format and data.
struct V {
    // Says how bytes is read: for Text and Binary it is the stream's data, with its encoding in
    // format; for other types it is the raw record and format is ignored.
    int type = 0;
    std::string bytes;
    uint32_t format = 0;
};

// Copies the object's memory, so values are compared bit by bit: -0.0 differs from 0.0, which ==
// would not show. T has to be trivially copyable, and the byte order is that of the machine
// running the test.
template <typename T>
std::string raw(const T &v) {
    return std::string(reinterpret_cast<const char *>(&v), sizeof v);
}

V I(GWINT v) { return {GWTYPE_INT, raw(v)}; }
V Fl(GWFLOAT v) { return {GWTYPE_FLOAT, raw(v)}; }
// v is in ten-thousandths: Cu(123400) is 12.34 and Cu(-5) is -0.0005.
V Cu(GWCURRENCY v) { return {GWTYPE_CURRENCY, raw(v)}; }
// digits are the p digits without a point, leading zeros included; s places the point. Nu(5, 2,
// "01234") is 12.34. A negative s appends zeros, so Nu(3, -2, "123") is 12300, and an s above p
// puts zeros after the point: Nu(3, 5, "123") is 0.00123.
V Nu(int p, int s, const std::string &digits, bool negative = false) {
    return {GWTYPE_NUMERIC, raw(numbertest::numeric(p, s, digits, negative))};
}
// The record stores the ticks before the day, the reverse of the parameters, so the braces swap
// them.
V Dt(uint32_t julian, uint32_t ticks) { return {GWTYPE_DATETIME, raw(GWDATETIME{ticks, julian})}; }
V Tx(const std::string &text, uint32_t format = NAT) { return {GWTYPE_TEXT, text, format}; }
V Bi(uint32_t format, const std::string &bytes) { return {GWTYPE_BINARY, bytes, format}; }
V Lh(GWFIELDLIST h) { return {GWTYPE_FIELDLIST, raw(h)}; }
V Ch(GWCONNECTION h) { return {GWTYPE_CONNECTION, raw(h)}; }

// Both members all ones is the null datetime; an empty datetime list is expected to convert to the
// same pattern.
const GWDATETIME kNullDt = {0xFFFFFFFFu, 0xFFFFFFFFu};
// 15 January 2001 13:05:09.00 Greenwich time.
constexpr uint32_t kJan15 = 2451925;
// Hundredths of a second since midnight: 13 * 3600 + 5 * 60 + 9 = 47109 seconds, times 100.
constexpr uint32_t kTicks = 4710900;

// Lays out a well-formed list: the count in 16 bits, 16 bits of 0, then the records one after
// another. Malformed lists are written out as bytes in the table instead.
std::string datetime_list(const std::vector<GWDATETIME> &values) {
    std::string s = listtest::u16(uint32_t(values.size())) + listtest::u16(0);
    for (const GWDATETIME &d : values) s += raw(d);
    return s;
}

// A numeric record no created numeric can be: its digits would reach 10^187.
V bad_numeric() {
    // 88 digits followed by 100 zeros make 188 places before the point, hence the top power of
    // 187. Converting it to a number type or to text is expected to fail with 12806.
    GWNUMERIC n{};
    n.precision = 88;
    n.scale = -100;
    n.valid = 0x80;
    return {GWTYPE_NUMERIC, raw(n)};
}

struct Case {
    V source;
    int target;
    // 0 is expected to come out as native for text and as a blob for binary; rows with a target of
    // another type leave it at 0.
    uint32_t format;  // the stream format of a text or binary target
    // 12801 means that something was lost, but a value still arrives unless the target is a
    // stream: 3e9 into Int gives INT_MAX, and the list 1, 2 gives 1. Other failures deliver none.
    GWSTATUS status;
    V want;  // the delivered value (its type only, where none is delivered);
             // a numeric want also gives the target's precision and scale
    uint32_t targetMax = 0;  // maximum length of a stream target
};

// Not usable for a numeric target: Slot and the field half of the test copy a whole GWNUMERIC out
// of want.bytes, which is empty here. Such rows give a Nu, even where a failure is expected.
V T(int type) { return {type, {}}; }  // no value expected

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<Case> cases() {
    const V dt = Dt(kJan15, kTicks);
    // Names the same moment as dt, so the two can serve as source and want in both directions:
    // 13:05:09 is written 01:05:09 PM.
    const std::string dtText = "01/15/2001 01:05:09 PM";
    // Used as a source and as a wanted value: the text "1, 2" has to convert to exactly these
    // bytes, and as a source it shows that just the first number of a list reaches an Int.
    const V nlTwo = Bi(NL, number_list({1, 2}, {}));
    // Rounding depends on the source: the float 1.23456 becomes the currency 1.2346 (12346), while
    // the numeric 12.345678 is cut to 12.3456 (123456). Int targets are cut towards zero: the
    // currency -1.9999 gives -1. A numeric target of precision 5 and scale 2 saturates at 999.99,
    // so -1000 gives -999.99 with 12801. A short blob is read as the low bytes of the target:
    // "abc" as currency is 0x636261.
    return {
        // ---- Int source
        {I(7), GWTYPE_INT, 0, 0, I(7)},
        {I(INT_MIN), GWTYPE_INT, 0, 0, I(INT_MIN)},
        {I(-5), GWTYPE_FLOAT, 0, 0, Fl(-5)},
        {I(INT_MAX), GWTYPE_FLOAT, 0, 0, Fl(2147483647.0)},
        {I(12), GWTYPE_CURRENCY, 0, 0, Cu(120000)},
        {I(INT_MIN), GWTYPE_CURRENCY, 0, 0, Cu(-21474836480000LL)},
        {I(123), GWTYPE_NUMERIC, 0, 0, Nu(5, 2, "12300")},
        {I(-1000), GWTYPE_NUMERIC, 0, 12801, Nu(5, 2, "99999", true)},
        {I(7), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {I(INT_MAX), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {I(7), GWTYPE_TEXT, 0, 0, Tx("7", NAT)},
        {I(INT_MIN), GWTYPE_TEXT, VMB, 0, Tx("-2147483648", VMB)},
        {I(7), GWTYPE_TEXT, UNI, 0, Tx(ucs2("7"), UNI)},
        {I(12345), GWTYPE_TEXT, NAT, 12801, T(GWTYPE_TEXT), 3},
        {I(7), GWTYPE_BINARY, 0, 0, Bi(BLOB, raw(GWINT(7)))},
        {I(-1), GWTYPE_BINARY, NL, 0, Bi(NL, number_list({-1}, {}))},
        {I(7), GWTYPE_BINARY, DL, 12293, T(GWTYPE_BINARY)},
        {I(7), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {I(0), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {I(7), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {I(-1), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Float source: saturating to 32 bits, NaN refused
        {Fl(-2.7), GWTYPE_INT, 0, 0, I(-2)},
        {Fl(2147483647.9), GWTYPE_INT, 0, 0, I(INT_MAX)},
        {Fl(3e9), GWTYPE_INT, 0, 12801, I(INT_MAX)},
        {Fl(-1e300), GWTYPE_INT, 0, 12801, I(INT_MIN)},
        {Fl(kNaN), GWTYPE_INT, 0, 12803, T(GWTYPE_INT)},
        {Fl(1.5), GWTYPE_FLOAT, 0, 0, Fl(1.5)},
        {Fl(-0.0), GWTYPE_FLOAT, 0, 0, Fl(-0.0)},
        {Fl(1.23456), GWTYPE_CURRENCY, 0, 0, Cu(12346)},
        {Fl(1e300), GWTYPE_CURRENCY, 0, 12801, Cu(INT64_MAX)},
        {Fl(kNaN), GWTYPE_CURRENCY, 0, 12805, T(GWTYPE_CURRENCY)},
        {Fl(1.5), GWTYPE_NUMERIC, 0, 0, Nu(5, 2, "00150")},
        {Fl(1e300), GWTYPE_NUMERIC, 0, 12801, Nu(5, 2, "99999")},
        {Fl(kNaN), GWTYPE_NUMERIC, 0, 12806, Nu(5, 2, "00000")},
        {Fl(1.5), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {Fl(0.0), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {Fl(0.1), GWTYPE_TEXT, 0, 0, Tx("0.1")},
        {Fl(1e20), GWTYPE_TEXT, VMB, 0, Tx("1.e+020", VMB)},
        {Fl(0.125), GWTYPE_TEXT, 0, 12801, T(GWTYPE_TEXT), 2},
        {Fl(2.5), GWTYPE_BINARY, NL, 0, Bi(NL, number_list({2.5}, {}))},
        {Fl(-0.0), GWTYPE_BINARY, 0, 0, Bi(BLOB, raw(-0.0))},
        {Fl(2.5), GWTYPE_BINARY, TL, 12293, T(GWTYPE_BINARY)},
        {Fl(1.5), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Fl(kNaN), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Fl(1.5), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {Fl(kNaN), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Currency source
        {Cu(123456789), GWTYPE_INT, 0, 0, I(12345)},
        {Cu(-19999), GWTYPE_INT, 0, 0, I(-1)},
        {Cu(INT64_MAX), GWTYPE_INT, 0, 12801, I(INT_MAX)},
        {Cu(-5), GWTYPE_FLOAT, 0, 0, Fl(-0.0005)},
        {Cu(INT64_MAX), GWTYPE_FLOAT, 0, 0, Fl(double(INT64_MAX) / 10000.0)},
        {Cu(42), GWTYPE_CURRENCY, 0, 0, Cu(42)},
        {Cu(INT64_MIN + 1), GWTYPE_CURRENCY, 0, 0, Cu(INT64_MIN + 1)},
        {Cu(123456789), GWTYPE_NUMERIC, 0, 0, Nu(10, 4, "0123456789")},
        {Cu(-12345), GWTYPE_NUMERIC, 0, 0, Nu(5, 2, "00123", true)},
        {Cu(INT64_MAX), GWTYPE_NUMERIC, 0, 12801, Nu(5, 2, "99999")},
        {Cu(1), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {Cu(INT64_MAX), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {Cu(123456789), GWTYPE_TEXT, 0, 0, Tx("12345.6789")},
        {Cu(-5), GWTYPE_TEXT, VMB, 0, Tx("-0.0005", VMB)},
        {Cu(123456789), GWTYPE_TEXT, 0, 12801, T(GWTYPE_TEXT), 3},
        {Cu(-7), GWTYPE_BINARY, 0, 0, Bi(BLOB, raw(GWCURRENCY(-7)))},
        {Cu(123456789), GWTYPE_BINARY, NL, 0, Bi(NL, number_list({12345.6789}, {}))},
        {Cu(1), GWTYPE_BINARY, DL, 12293, T(GWTYPE_BINARY)},
        {Cu(1), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Cu(INT64_MAX), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Cu(1), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {Cu(INT64_MAX), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Numeric source
        {Nu(5, 2, "01234"), GWTYPE_INT, 0, 0, I(12)},
        {Nu(12, 0, "999999999999"), GWTYPE_INT, 0, 12801, I(INT_MAX)},
        {bad_numeric(), GWTYPE_INT, 0, 12806, T(GWTYPE_INT)},
        {Nu(5, 2, "01234"), GWTYPE_FLOAT, 0, 0, Fl(12.34)},
        {Nu(3, -2, "123", true), GWTYPE_FLOAT, 0, 0, Fl(-12300.0)},
        {bad_numeric(), GWTYPE_FLOAT, 0, 12806, T(GWTYPE_FLOAT)},
        {Nu(5, 2, "01234"), GWTYPE_CURRENCY, 0, 0, Cu(123400)},
        {Nu(8, 6, "12345678"), GWTYPE_CURRENCY, 0, 0, Cu(123456)},
        {Nu(20, 0, "99999999999999999999"), GWTYPE_CURRENCY, 0, 12801, Cu(INT64_MAX)},
        {bad_numeric(), GWTYPE_CURRENCY, 0, 12806, T(GWTYPE_CURRENCY)},
        {Nu(5, 2, "01234"), GWTYPE_NUMERIC, 0, 0, Nu(5, 2, "01234")},
        {Nu(88, 44, std::string(88, '9'), true), GWTYPE_NUMERIC, 0, 0,
         Nu(88, 44, std::string(88, '9'), true)},
        {Nu(5, 2, "01234"), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {Nu(1, 0, "0"), GWTYPE_DATETIME, 0, 12293, T(GWTYPE_DATETIME)},
        {Nu(5, 2, "01234"), GWTYPE_TEXT, 0, 0, Tx("12.34")},
        {Nu(3, 5, "123"), GWTYPE_TEXT, VMB, 0, Tx("0.00123", VMB)},
        {bad_numeric(), GWTYPE_TEXT, 0, 12806, T(GWTYPE_TEXT)},
        {Nu(5, 2, "01234"), GWTYPE_BINARY, 0, 0, Bi(BLOB, Nu(5, 2, "01234").bytes)},
        {Nu(5, 2, "01234"), GWTYPE_BINARY, NL, 0, Bi(NL, number_list({12.34}, {}))},
        {Nu(5, 2, "01234"), GWTYPE_BINARY, DL, 12293, T(GWTYPE_BINARY)},
        {Nu(5, 2, "01234"), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {bad_numeric(), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Nu(5, 2, "01234"), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {bad_numeric(), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Datetime source
        {dt, GWTYPE_INT, 0, 12293, T(GWTYPE_INT)},
        {Dt(0xFFFFFFFFu, 0xFFFFFFFFu), GWTYPE_INT, 0, 12293, T(GWTYPE_INT)},
        {dt, GWTYPE_FLOAT, 0, 12293, T(GWTYPE_FLOAT)},
        {Dt(0, 0), GWTYPE_FLOAT, 0, 12293, T(GWTYPE_FLOAT)},
        {dt, GWTYPE_CURRENCY, 0, 12293, T(GWTYPE_CURRENCY)},
        {Dt(0, 0), GWTYPE_CURRENCY, 0, 12293, T(GWTYPE_CURRENCY)},
        {dt, GWTYPE_NUMERIC, 0, 12293, Nu(5, 2, "00000")},
        {Dt(0, 0), GWTYPE_NUMERIC, 0, 12293, Nu(5, 2, "00000")},
        {dt, GWTYPE_DATETIME, 0, 0, dt},
        {Dt(0xFFFFFFFFu, 0xFFFFFFFFu), GWTYPE_DATETIME, 0, 0, Dt(0xFFFFFFFFu, 0xFFFFFFFFu)},
        {dt, GWTYPE_TEXT, 0, 0, Tx(dtText)},
        {Dt(kJan15, 0xFFFFFFFFu), GWTYPE_TEXT, VMB, 0, Tx("01/15/2001", VMB)},
        {dt, GWTYPE_TEXT, 0, 12801, T(GWTYPE_TEXT), 5},
        {dt, GWTYPE_BINARY, 0, 0, Bi(BLOB, raw(GWDATETIME{kTicks, kJan15}))},
        {dt, GWTYPE_BINARY, DL, 0, Bi(DL, datetime_list({GWDATETIME{kTicks, kJan15}}))},
        {dt, GWTYPE_BINARY, NL, 12293, T(GWTYPE_BINARY)},
        {dt, GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Dt(0, 0), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {dt, GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {Dt(0, 0), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Text source
        {Tx(" 12x"), GWTYPE_INT, 0, 0, I(12)},
        {Tx("2147483648"), GWTYPE_INT, 0, 12801, I(INT_MAX)},
        {Tx("+42"), GWTYPE_INT, 0, 12803, T(GWTYPE_INT)},
        {Tx("3.25"), GWTYPE_FLOAT, 0, 0, Fl(3.25)},
        {Tx("-1e999"), GWTYPE_FLOAT, 0, 12801, Fl(-HUGE_VAL)},
        {Tx("x"), GWTYPE_FLOAT, 0, 12804, T(GWTYPE_FLOAT)},
        {Tx("$12.34"), GWTYPE_CURRENCY, 0, 0, Cu(123400)},
        {Tx("922337203685477.5808"), GWTYPE_CURRENCY, 0, 12801, Cu(INT64_MAX)},
        {Tx("abc"), GWTYPE_CURRENCY, 0, 12805, T(GWTYPE_CURRENCY)},
        {Tx("1.5E3"), GWTYPE_NUMERIC, 0, 0, Nu(6, 2, "150000")},
        {Tx("1234"), GWTYPE_NUMERIC, 0, 12801, Nu(5, 2, "99999")},
        {Tx("abc"), GWTYPE_NUMERIC, 0, 12806, Nu(5, 2, "00000")},
        {Tx(dtText), GWTYPE_DATETIME, 0, 0, dt},
        {Tx(ucs2("01/15/2001 01:05:09 PM"), UNI), GWTYPE_DATETIME, 0, 0, dt},
        {Tx("10 PM"), GWTYPE_DATETIME, 0, 12807, T(GWTYPE_DATETIME)},
        {Tx("abc"), GWTYPE_TEXT, 0, 0, Tx("abc")},
        {Tx("abc"), GWTYPE_TEXT, UNI, 0, Tx(ucs2("abc"), UNI)},
        {Tx("abc"), GWTYPE_TEXT, 0, 12801, T(GWTYPE_TEXT), 2},
        {Tx("1, 2"), GWTYPE_BINARY, NL, 0, nlTwo},
        {Tx("a; b"), GWTYPE_BINARY, TL, 0, Bi(TL, text_list({"a", "b"}))},
        {Tx("abc"), GWTYPE_BINARY, 0, 0, Bi(BLOB, "abc")},  // a blob takes the bytes
        {Tx("1, x"), GWTYPE_BINARY, NL, 12295, T(GWTYPE_BINARY)},
        {Tx("1"), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Tx(""), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Tx("1"), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {Tx(""), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Binary source: blobs and lists
        {Bi(NL, number_list({7.9}, {})), GWTYPE_INT, 0, 0, I(7)},
        {nlTwo, GWTYPE_INT, 0, 12801, I(1)},
        {Bi(NL, number_list({3e9}, {})), GWTYPE_INT, 0, 12801, I(INT_MAX)},
        {Bi(BLOB, std::string("\x05\x01", 2)), GWTYPE_INT, 0, 0, I(0x0105)},
        {Bi(TL, text_list({"12"})), GWTYPE_INT, 0, 0, I(12)},
        {Bi(NL, number_list({}, {})), GWTYPE_INT, 0, 0, I(0)},
        {Bi(NL, std::string("\x05\x00", 2)), GWTYPE_INT, 0, 12295, T(GWTYPE_INT)},
        {Bi(NL, number_list({2.5}, {})), GWTYPE_FLOAT, 0, 0, Fl(2.5)},
        {Bi(NL, number_list({}, {{1, 2}})), GWTYPE_FLOAT, 0, 12801, Fl(1.0)},
        {Bi(BLOB, raw(1.5)), GWTYPE_FLOAT, 0, 0, Fl(1.5)},
                {Bi(NL, std::string("\x01\x00\x00\x00\x00", 5)), GWTYPE_FLOAT, 0, 12295, T(GWTYPE_FLOAT)},
        {Bi(NL, number_list({1.5}, {})), GWTYPE_CURRENCY, 0, 0, Cu(15000)},
        {Bi(NL, number_list({1e300}, {})), GWTYPE_CURRENCY, 0, 12801, Cu(INT64_MAX)},
        {Bi(BLOB, ""), GWTYPE_CURRENCY, 0, 0, Cu(0)},
        {Bi(BLOB, "abc"), GWTYPE_CURRENCY, 0, 0, Cu(0x636261)},
        {Bi(TL, "\x02"), GWTYPE_CURRENCY, 0, 12294, T(GWTYPE_CURRENCY)},
        {Bi(NL, number_list({12.34}, {})), GWTYPE_NUMERIC, 0, 0, Nu(5, 2, "01234")},
        {Bi(NL, number_list({}, {})), GWTYPE_NUMERIC, 0, 0, Nu(5, 2, "00000")},
        {Bi(BLOB, Nu(3, 1, "125").bytes), GWTYPE_NUMERIC, 0, 0, Nu(3, 1, "125")},
        {Bi(BLOB, bad_numeric().bytes), GWTYPE_NUMERIC, 0, 12806, Nu(5, 2, "00000")},
        {Bi(DL, datetime_list({GWDATETIME{kTicks, kJan15}})), GWTYPE_DATETIME, 0, 0, dt},
        {Bi(DL, datetime_list({})), GWTYPE_DATETIME, 0, 0, Dt(0xFFFFFFFFu, 0xFFFFFFFFu)},
        {Bi(DL, datetime_list({GWDATETIME{kTicks, kJan15}, kNullDt})), GWTYPE_DATETIME, 0, 12801,
         dt},
        {Bi(DL, std::string("\x03\x00\x00\x00", 4)), GWTYPE_DATETIME, 0, 12296,
         T(GWTYPE_DATETIME)},
        {Bi(NL, number_list({1, 7}, {{2, 4}})), GWTYPE_TEXT, 0, 0, Tx("1, 7, 2 - 4")},
        {Bi(TL, text_list({"a", "b"})), GWTYPE_TEXT, UNI, 0, Tx(ucs2("a, b"), UNI)},
        {Bi(BLOB, "abc"), GWTYPE_TEXT, 0, 0, Tx("abc")},
        {Bi(NL, std::string("\x09\x00\x00\x00", 4)), GWTYPE_TEXT, 0, 12295, T(GWTYPE_TEXT)},
        {Bi(BLOB, "abc"), GWTYPE_BINARY, 0, 0, Bi(BLOB, "abc")},
        {Bi(NL, number_list({1}, {})), GWTYPE_BINARY, TL, 0, Bi(TL, text_list({"1"}))},
        {Bi(NL, number_list({1}, {})), GWTYPE_BINARY, BLOB, 0, Bi(BLOB, number_list({1}, {}))},
        {Bi(NL, std::string("\x09\x00\x00\x00", 4)), GWTYPE_BINARY, TL, 12295,
         T(GWTYPE_BINARY)},
        {Bi(BLOB, "x"), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {nlTwo, GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Bi(BLOB, "x"), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {nlTwo, GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},

        // ---- Fieldlist and connection sources: handles, never converted
        {Lh(5), GWTYPE_FIELDLIST, 0, 0, Lh(5)},
        {Lh(INT_MAX), GWTYPE_FIELDLIST, 0, 0, Lh(INT_MAX)},
        {Lh(5), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {Lh(0), GWTYPE_CONNECTION, 0, 12810, T(GWTYPE_CONNECTION)},
        {Ch(3), GWTYPE_CONNECTION, 0, 0, Ch(3)},
        {Ch(-2), GWTYPE_CONNECTION, 0, 0, Ch(-2)},  // a pool handle
        {Ch(3), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
        {Ch(0), GWTYPE_FIELDLIST, 0, 12810, T(GWTYPE_FIELDLIST)},
    };
}

// Fieldlist and connection handles into any value type: no conversion.
std::vector<Case> handle_cases() {
    // One pattern covers these rows: a handle into a value type is refused with 12293, whereas a
    // value into a handle type gives 12810. Handles into their own kind and into the other kind
    // stand in cases().
    std::vector<Case> out;
    // Relies on the value types being numbered without a gap from GWTYPE_INT to GWTYPE_BINARY,
    // with the two handle types outside that range.
    for (int target = GWTYPE_INT; target <= GWTYPE_BINARY; ++target) {
        const V want = target == GWTYPE_NUMERIC ? Nu(5, 2, "00000") : T(target);
        for (GWINT h : {5, 0}) {
            out.push_back({Lh(h), target, 0, 12293, want});
            out.push_back({Ch(h), target, 0, 12293, want});
        }
    }
    return out;
}

// A target slot of the case's type, prepared as a field value would be:
// a numeric with the wanted precision and scale, a stream of the maximum
// length and format.
struct Slot {
    // Holds the record of a non-stream target at its start, so no such record may be larger than a
    // GWNUMERIC.
    unsigned char bytes[sizeof(GWNUMERIC)] = {};
    // Zeroed even for targets that don't use it, because the destructor hands it to
    // GWStreamFreeBuffer whatever the type.
    GWSTREAM stream{};
    int type;
    Slot(const Case &c) : type(c.target) {
        if (c.target == GWTYPE_NUMERIC) {
            // Copied out because the string's bytes need not be aligned for a GWNUMERIC;
            // want.bytes must hold a full record here. Just the precision and scale go on to the
            // slot, so the wanted digits cannot match by being there already.
            GWNUMERIC n;
            std::memcpy(&n, c.want.bytes.data(), sizeof n);
            EXPECT_EQ(GWNumericCreate(reinterpret_cast<GWNUMERIC *>(bytes), n.precision, n.scale),
                      0u);
        }
        // Rows without a targetMax pass 0, which has to mean no limit, as they expect text of
        // several characters. With 3, "12345" does not fit and the row expects 12801.
        if (c.target == GWTYPE_TEXT || c.target == GWTYPE_BINARY) {
            EXPECT_EQ(GWStreamCreate(&stream, c.targetMax, 0, c.format), 0u);
        }
    }
    ~Slot() { GWStreamFreeBuffer(&stream); }
    // The cast gives both branches one type: a GWSTREAM * and an unsigned char array have no
    // common pointer type. The address lies inside the slot, so the slot has to outlive its use.
    void *get() { return (type == GWTYPE_TEXT || type == GWTYPE_BINARY) ? (void *)&stream : bytes; }
};

// A source value in a record of its own.
struct Source {
    unsigned char bytes[sizeof(GWNUMERIC)] = {};
    Stream stream;
    // Points into this object, at stream.s or at bytes. A copied Source would still point into the
    // one it was copied from.
    const void *p;
    explicit Source(const V &v) {
        if (v.type == GWTYPE_TEXT || v.type == GWTYPE_BINARY) {
            // The length is passed along, so zero bytes in lists and two-byte text count as data.
            EXPECT_EQ(GWStreamSet(&stream.s, v.format, v.bytes.data(), uint32_t(v.bytes.size())), 0u);
            p = &stream.s;
        } else {
            std::memcpy(bytes, v.bytes.data(), v.bytes.size());
            p = bytes;
        }
    }
};

std::string describe(const Case &c) {
    return "source type " + std::to_string(c.source.type) + " into " + std::to_string(c.target) +
           " format " + std::to_string(c.format) + " status " + std::to_string(c.status);
}

// Checks the value in a target against the case.
void expect_value(const Case &c, const void *target) {
    // Under any other status nothing was delivered, so the target's content is left open; the
    // field half of the test checks there that the value is null.
    if (c.status != 0 && c.status != 12801) return;
    if (c.target == GWTYPE_TEXT || c.target == GWTYPE_BINARY) {
        if (c.status != 0) return;  // text that does not fit is not written
        const GWSTREAM *s = static_cast<const GWSTREAM *>(target);
        EXPECT_EQ(s->format, c.want.format) << describe(c);
        // A null buffer is replaced by "" so that std::string does not get a null pointer. The
        // length comes from the stream, not from a terminator, so two-byte text and lists are
        // compared whole.
        EXPECT_EQ(std::string(s->buffer ? s->buffer : "", s->length), c.want.bytes) << describe(c);
    } else {
        // Without this a row with T() as its want would compare zero bytes and pass. A failed
        // ASSERT leaves just this helper; the test goes on.
        ASSERT_FALSE(c.want.bytes.empty()) << describe(c);
        EXPECT_EQ(std::string(static_cast<const char *>(target), c.want.bytes.size()),
                  c.want.bytes)
            << describe(c);
    }
}

class FieldMatrix : public datetimetest::DatetimeTest {};

TEST_F(FieldMatrix, EveryPairWithANormalABoundaryAndAFailingValue) {
    std::vector<Case> all = cases();
    for (const Case &c : handle_cases()) all.push_back(c);

    // covered collects the source and target types of each row as pairs; the loops at the end of
    // the test look up every combination, so a pair without a row fails.
    std::set<std::pair<int, int>> covered, failing;
    for (const Case &c : all) {
        SCOPED_TRACE(describe(c));
        // Comes before Slot reads the want as the target's record: a row whose want has another
        // type would be misread there.
        ASSERT_EQ(c.want.type, c.target);
        covered.insert({c.source.type, c.target});

        // The matrix itself.
        {
            Source source(c.source);
            Slot slot(c);
            EXPECT_EQ(gw::matrix_convert(c.source.type, source.p, c.target, slot.get(), c.format),
                      c.status);
            expect_value(c, slot.get());
            // A failing value for every pair: neither side may be missing.
            EXPECT_EQ(gw::matrix_convert(c.source.type, nullptr, c.target, slot.get(), c.format),
                      12301u);
            // 12301 is expected for pairs that have no conversion too, which would otherwise give
            // 12293 or 12810: the null check goes first.
            EXPECT_EQ(gw::matrix_convert(c.source.type, source.p, c.target, nullptr, c.format),
                      12301u);
        }

        // The same through two one-value fields.
        GWFIELD from = 0, to = 0;
        ASSERT_EQ(GWFieldAlloc(&from, c.source.type, 1), 0u);
        ASSERT_EQ(GWFieldAlloc(&to, c.target, 1), 0u);
        void *value = nullptr;
        // value points at the record inside the field. Writing there bypasses the setters, so the
        // exact bytes of a row arrive, including those of bad_numeric().
        ASSERT_EQ(GWFieldGetBuffer(from, 1, &value, nullptr), 0u);
        if (c.source.type == GWTYPE_TEXT || c.source.type == GWTYPE_BINARY) {
            ASSERT_EQ(GWStreamSet(static_cast<GWSTREAM *>(value), c.source.format,
                                  c.source.bytes.data(), uint32_t(c.source.bytes.size())),
                      0u);
        } else {
            std::memcpy(value, c.source.bytes.data(), c.source.bytes.size());
        }
        // Writing through the buffer is no setter call, so the value is marked as present by hand.
        // A source left null would carry over as null and no conversion would be tested.
        ASSERT_EQ(GWFieldSetNull(from, 1, 0), 0u);
        // GWFieldConvert takes neither precision nor format, so both are set on the destination
        // field first, from the same row members that Slot uses.
        if (c.target == GWTYPE_NUMERIC) {
            GWNUMERIC n;
            std::memcpy(&n, c.want.bytes.data(), sizeof n);
            ASSERT_EQ(GWFieldSetFormatNumber(to, 0, 0, n.precision, n.scale), 0u);
        }
        if (c.target == GWTYPE_TEXT || c.target == GWTYPE_BINARY) {
            ASSERT_EQ(GWFieldSetFormatStream(to, 0, c.targetMax, c.format), 0u);
        }
        EXPECT_EQ(GWFieldConvert(to, 1, from, 1, 1), c.status);
        ASSERT_EQ(GWFieldGetBuffer(to, 1, &value, nullptr), 0u);
        expect_value(c, value);
        // Two ways to deliver: plain success, or 12801 into a target that is no stream. 3e9 into
        // Int leaves INT_MAX and is not null; 12345 into a text of at most 3 characters leaves
        // null.
        const bool delivered =
            c.status == 0 || (c.status == 12801 && c.target != GWTYPE_TEXT && c.target != GWTYPE_BINARY);
        EXPECT_EQ(GWFieldIsNull(to, 1), delivered ? 0 : 1);
        GWFieldFree(from);
        GWFieldFree(to);
    }
    // Every source type against every target type.
    for (int s = GWTYPE_INT; s <= GWTYPE_CONNECTION; ++s)
        for (int t = GWTYPE_INT; t <= GWTYPE_CONNECTION; ++t)
            EXPECT_TRUE(covered.count({s, t})) << "no case for " << s << " into " << t;
}

TEST_F(FieldMatrix, TypesOutsideTheTableAreRefused) {
    GWINT i = 1, out = 0;
    for (int bad : {0, 10, -1}) {
        EXPECT_EQ(gw::matrix_convert(GWTYPE_INT, &i, bad, &out, 0), 12810u) << bad;
        EXPECT_EQ(gw::matrix_convert(bad, &i, GWTYPE_INT, &out, 0), 12293u) << bad;
        // With both types bad the target's status 12810 wins over the source's 12293, so the
        // target is checked first.
        EXPECT_EQ(gw::matrix_convert(bad, &i, bad, &out, 0), 12810u) << bad;
    }
}

TEST(FieldMatrixInt, SaturatesAtBothEnds) {
    // The fraction is cut before the range counts: -2147483648.9 becomes INT_MIN with status 0,
    // while -2147483649.0 is one too low and gives 12801. -0.9 becomes 0. NaN has no nearest int
    // and gives 12803 with 0.
    struct {
        double in;
        GWINT out;
        GWSTATUS status;
    } table[] = {
        {2147483647.0, INT_MAX, 0}, {2147483648.0, INT_MAX, 12801}, {-2147483648.0, INT_MIN, 0},
        {-2147483648.9, INT_MIN, 0}, {-2147483649.0, INT_MIN, 12801}, {HUGE_VAL, INT_MAX, 12801},
        {-HUGE_VAL, INT_MIN, 12801}, {-0.9, 0, 0}, {kNaN, 0, 12803},
    };
    for (const auto &row : table) {
        // 99 is no expected output, so the NaN row also checks that the 0 was written.
        GWINT v = 99;
        EXPECT_EQ(gw::int_from_double(row.in, &v), row.status) << row.in;
        EXPECT_EQ(v, row.out) << row.in;
    }
}

}  // namespace
