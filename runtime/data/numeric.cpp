// Packed decimals: creation, comparison, addition and subtraction into any
// result precision and scale, and conversion from and to floats and text.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/codes.h"
#include "data/number_text.h"
#include "data/numeric.h"
#include "data/value_text.h"
#include "plat/guard.h"

namespace gw {

// Keeps packed decimals usable and does their arithmetic by laying digits out in an array indexed
// by decimal position, so operands of different scales line up without shifting. Calls that read a
// record's value pass it through numeric_prepare first, which may rewrite a zero-filled record in
// place; that is why even operands are taken as non-const pointers. Addition and subtraction share
// one routine that works at full width, then cuts the outcome to the precision and scale already
// set in the result record. Conversions from floats and streams go through text and numeric_parse,
// which also obeys the target's precision and scale.
bool numeric_prepare(GWNUMERIC *n) {
    if (numeric_zero_filled(n)) {
        // The zero-filled test does not look at the digit bytes, so they are cleared here to make
        // the value really zero.
        std::memset(n, 0, sizeof *n);
        n->precision = kNumericMaxDigits;
        n->scale = 44;
        n->valid = kNumericMarker;
        return true;
    }
    return numeric_valid(n);
}

}  // namespace gw

using namespace gw;

namespace {

// Decimal positions -127..127 of the work area, indexed by position + 127.
constexpr int kBias = -kNumericLowest;
// Positions -127 to 127 give 255 entries; the last one is the carry place above the highest digit
// a valid record can hold.
constexpr int kWorkSize = kNumericHighest + 1 - kNumericLowest + 1;

// An unsigned value by decimal position. Entries outside [low, top] are uninitialised, so reads go
// through at(), which yields 0 there.
struct Magnitude {
    int8_t digit[kWorkSize];  // only [low, top] is written
    int low, top;
};

// Needs a prepared record, whose header limits keep the indexes inside the array. 12.34 with
// precision 4 and scale 2 has top 1 and low -2. Precision 0 gives top below low, an empty range
// that reads as zero.
void spread(const GWNUMERIC &n, Magnitude &m) {
    m.top = numeric_top(n);
    m.low = numeric_low(n);
    for (int i = 0; i < n.precision; ++i) m.digit[m.top - i + kBias] = int8_t(numeric_digit(n, i));
}

int at(const Magnitude &m, int position) {
    return position >= m.low && position <= m.top ? m.digit[position + kBias] : 0;
}

int compare_magnitudes(const Magnitude &a, const Magnitude &b) {
    const int top = std::max(a.top, b.top), low = std::min(a.low, b.low);
    for (int p = top; p >= low; --p) {
        const int d = at(a, p) - at(b, p);
        if (d) return d < 0 ? -1 : 1;
    }
    return 0;
}

bool negative(const GWNUMERIC &n) { return n.sign != 0; }

// The result must be a valid record beforehand, since its precision and scale shape the outcome.
// It may be the same record as an operand: digits and signs are taken out before anything is
// written to it.
GWSTATUS add(GWNUMERIC *result, GWNUMERIC *first, GWNUMERIC *second, bool invertSecond) {
    if (!numeric_prepare(result) || !numeric_prepare(first) || !numeric_prepare(second))
        return GWE_INVALID_NUMERIC;
    Magnitude a, b;
    spread(*first, a);
    spread(*second, b);
    // Subtraction is addition with the second sign flipped.
    const bool na = negative(*first), nb = negative(*second) != invertSecond;

    // Every digit of both operands takes part; one more place for a carry.
    // Carries are worked out in general, so that even a record holding a
    // nibble above 9 yields decimal digits.
    const int low = std::min(a.low, b.low), top = std::max(a.top, b.top) + 1;
    int8_t sum[kWorkSize];
    bool sign;
    if (na == nb) {
        int carry = 0;
        for (int p = low; p <= top; ++p) {
            const int d = at(a, p) + at(b, p) + carry;
            // For example 7 + 8 + 1 = 16 stores 6 and carries 1.
            carry = d / 10;
            sum[p + kBias] = int8_t(d % 10);
        }
        sign = na;
    } else {
        // Unlike signs subtract the smaller magnitude from the larger, so no borrow is left over
        // at the top.
        const int order = compare_magnitudes(a, b);
        const Magnitude &big = order >= 0 ? a : b, &small = order >= 0 ? b : a;
        int borrow = 0;
        for (int p = low; p <= top; ++p) {
            int d = at(big, p) - at(small, p) - borrow;
            // Counts the tens added to bring the digit back to 0 or more: 3 - 7 = -4 becomes 6
            // with a borrow of 1.
            for (borrow = 0; d < 0; ++borrow) d += 10;
            sum[p + kBias] = int8_t(d);
        }
        // The larger magnitude gives the sign; equal magnitudes give a positive zero.
        sign = order > 0 ? na : (order < 0 ? nb : false);
    }

    GWNUMERIC &r = *result;
    const int rTop = numeric_top(r), rLow = numeric_low(r);
    r.sign = sign ? 1 : 0;
    // A non-zero digit above the result's top place cannot be stored. 60 + 50 into precision 2,
    // scale 0 has a 1 at position 2, so the result becomes 99. The sign is set before this, so the
    // bound carries it.
    for (int p = std::max(rTop + 1, low); p <= top; ++p)
        if (sum[p + kBias]) {
            numeric_fill_nines(r);
            return GWE_OVERFLOW;
        }
    // Places of the result outside the computed range are not visited below and rely on this
    // clearing.
    numeric_clear_digits(r);
    // Positions below the result's lowest are dropped: truncation.
    for (int p = std::min(rTop, top); p >= std::max(rLow, low); --p)
        numeric_set_digit(r, rTop - p, sum[p + kBias]);
    return GW_OK;
}

// Parses the runtime's own float text, which always uses ".".
GWSTATUS numeric_from_double(GWNUMERIC *n, double value) {
    // Not-a-number leaves the record as it was, while infinity stores the signed bound of nines.
    if (std::isnan(value)) return GWE_INVALID_NUMERIC;
    if (std::isinf(value)) {
        n->sign = value < 0 ? 1 : 0;
        numeric_fill_nines(*n);
        return GWE_OVERFLOW;
    }
    char text[kFloatTextMax];
    // Going through 15-digit text makes 0.1 arrive as 0.1 instead of its longer binary expansion.
    const std::size_t length = float_format(value, text);
    return numeric_parse(std::string_view(text, length), ".", n);
}

}  // namespace

extern "C" {

GWAPI void GWNumericClear(GWNUMERIC *numeric) {
    if (numeric) std::memset(numeric, 0, sizeof *numeric);
}

// Copies the bytes without checking validity; a null source clears the destination.
GWAPI void GWNumericCopy(GWNUMERIC *destination, const GWNUMERIC *source) {
    if (!destination) return;
    if (source)
        std::memmove(destination, source, sizeof *destination);
    else
        std::memset(destination, 0, sizeof *destination);
}

GWAPI GWSTATUS GWNumericCreate(GWNUMERIC *numeric, GWINT precision, GWINT scale) {
    if (!numeric) return GWE_INVALID_NUMERIC;
    if (scale == 0x7FFFFFFF) scale = 0;
    // A negative precision turns into a huge unsigned value, so one comparison rejects both ends.
    const auto digits = static_cast<uint32_t>(precision);
    // The range test must come before the narrowing to 8 bits, where 257 would pass as 1.
    if (digits > uint32_t(kNumericMaxDigits) || scale < -127 || scale > 127 ||
        !numeric_header_valid(uint8_t(digits), scale))
        return GWE_INVALID_NUMERIC;
    std::memset(numeric, 0, sizeof *numeric);
    numeric->precision = uint8_t(digits);
    numeric->scale = int8_t(scale);
    numeric->valid = kNumericMarker;
    return GW_OK;
}

// An invalid record gives 0, which is also a legal precision.
GWAPI int GWNumericGetPrecision(GWNUMERIC *numeric) {
    return numeric_prepare(numeric) ? numeric->precision : 0;
}

GWAPI int GWNumericGetScale(GWNUMERIC *numeric) {
    return numeric_prepare(numeric) ? numeric->scale : 0;
}

GWAPI GWSTATUS GWNumericCompare(GWNUMERIC *first, GWNUMERIC *second, GWINT *result) {
    if (!result) return GWE_NO_RETURN;
    *result = 0;
    if (!numeric_prepare(first) || !numeric_prepare(second)) return GWE_INVALID_NUMERIC;
    const bool na = negative(*first), nb = negative(*second);
    if (na != nb) {  // a negative zero is below a positive zero
        *result = na ? -1 : 1;
        return GW_OK;
    }
    Magnitude a, b;
    spread(*first, a);
    spread(*second, b);
    // Between two negatives the larger magnitude is the lower value: for -5 and -3 the order 1
    // becomes -1.
    const int order = compare_magnitudes(a, b);
    *result = na ? -order : order;
    return GW_OK;
}

GWAPI GWSTATUS GWNumericAdd(GWNUMERIC *result, GWNUMERIC *first, GWNUMERIC *second) {
    return add(result, first, second, false);
}

GWAPI GWSTATUS GWNumericSubtract(GWNUMERIC *result, GWNUMERIC *first, GWNUMERIC *second) {
    return add(result, first, second, true);
}

GWAPI GWSTATUS GWNumericFromFloat(GWNUMERIC *numeric, const GWFLOAT *value) {
    if (!value || !numeric_prepare(numeric)) return GWE_INVALID_NUMERIC;
    return numeric_from_double(numeric, *value);
}

// Uses the decimal separator from the settings, unlike the float path with its fixed point.
GWAPI GWSTATUS GWNumericFromStream(GWNUMERIC *numeric, const GWSTREAM *stream) {
    if (!stream || !numeric_prepare(numeric)) return GWE_INVALID_NUMERIC;
    return guarded(GWE_MEMORY, [&] {
        NumberMarks marks;
        if (!intl_marks(&marks)) return GWE_INTL_LOAD;
        StreamText text;
        GWSTATUS rc = text.read(stream, GWSTREAMFMT_VMBCS);
        if (rc != GW_OK) return rc;
        return numeric_parse(text.view(), marks.decimal, numeric);
    });
}

GWAPI GWSTATUS GWFloatFromNumeric(GWFLOAT *value, GWNUMERIC *numeric) {
    if (value) *value = 0.0;
    if (!value || !numeric) return GWE_INVALID_FLOAT;
    if (!numeric_prepare(numeric)) return GWE_INVALID_NUMERIC;
    // The digits and their scale as decimal text, rounded once to a double.
    char text[kNumericMaxDigits + 8];
    char *p = text;
    // The digits are written as one integer and the scale as its exponent: 12.34 with precision 4
    // and scale 2 gives "01234e-2". The leading 0 keeps the text a number when the precision is 0.
    if (numeric->sign) *p++ = '-';
    *p++ = '0';
    for (int i = 0; i < numeric->precision; ++i) *p++ = char('0' + numeric_digit(*numeric, i));
    *p++ = 'e';
    // Sign, leading zero, 88 digits, "e" and at most four characters such as "-127" make 95,
    // within the 96 of the buffer.
    p = std::to_chars(p, text + sizeof text, -int(numeric->scale)).ptr;
    double v = 0;
    std::from_chars(text, p, v);
    *value = v;
    return GW_OK;
}

}  // extern "C"
