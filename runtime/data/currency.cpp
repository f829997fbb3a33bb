// Currency: a signed 64-bit amount times 10000.  Results that leave the
// range saturate at +-(2^63 - 1) with 12801; the most negative 64-bit value
// is never produced.
#include <cmath>
#include <cstdint>

#include "common/codes.h"
#include "data/number_text.h"
#include "data/value_text.h"
#include "plat/guard.h"

using namespace gw;

namespace {

constexpr int64_t kMax = INT64_MAX;

// The saturated bound on the side of `negative`.
int64_t bound(bool negative) { return negative ? -kMax : kMax; }

// Stores a sum or difference computed with overflow detection.  A result of
// exactly INT64_MIN is outside the currency range as well.
GWSTATUS store(GWCURRENCY *result, int64_t value, bool overflowed, bool negativeSide) {
    if (overflowed || value == INT64_MIN) {
        *result = bound(negativeSide);
        return GWE_OVERFLOW;
    }
    *result = value;
    return GW_OK;
}

// Rounds to the nearest integer, ties to even, whatever the floating-point
// rounding mode a client may have set.  |x| < 2^63.
int64_t round_half_even(double x) {
    const double whole = std::trunc(x);
    const double rest = x - whole;  // exact
    int64_t n = static_cast<int64_t>(whole);
    const int step = x < 0 ? -1 : 1;
    if (std::fabs(rest) > 0.5 || (std::fabs(rest) == 0.5 && (n & 1))) n += step;
    return n;
}

}  // namespace

extern "C" {

GWAPI void GWCurrencyClear(GWCURRENCY *currency) {
    if (currency) *currency = 0;
}

GWAPI void GWCurrencyCopy(GWCURRENCY *destination, const GWCURRENCY *source) {
    if (destination) *destination = source ? *source : 0;
}

GWAPI GWSTATUS GWCurrencyCompare(const GWCURRENCY *first, const GWCURRENCY *second,
                                 GWINT *result) {
    if (!result) return GWE_NO_RETURN;
    *result = 0;
    if (!first || !second) return GWE_INVALID_CURRENCY;
    *result = *first < *second ? -1 : (*first > *second ? 1 : 0);
    return GW_OK;
}

GWAPI GWSTATUS GWCurrencyAdd(GWCURRENCY *result, const GWCURRENCY *first,
                             const GWCURRENCY *second) {
    if (!result || !first || !second) return GWE_INVALID_CURRENCY;
    int64_t sum;
    const bool overflowed = __builtin_add_overflow(*first, *second, &sum);
    // Only operands of one sign overflow, so the first's sign is the true one.
    return store(result, sum, overflowed, overflowed ? *first < 0 : sum < 0);
}

GWAPI GWSTATUS GWCurrencySubtract(GWCURRENCY *result, const GWCURRENCY *first,
                                  const GWCURRENCY *second) {
    if (!result || !first || !second) return GWE_INVALID_CURRENCY;
    int64_t difference;
    const bool overflowed = __builtin_sub_overflow(*first, *second, &difference);
    return store(result, difference, overflowed, overflowed ? *first < 0 : difference < 0);
}

GWAPI GWSTATUS GWCurrencyFromFloat(GWCURRENCY *currency, const GWFLOAT *value) {
    if (currency) *currency = 0;
    if (!currency || !value) return GWE_INVALID_CURRENCY;
    if (std::isnan(*value)) return GWE_INVALID_CURRENCY;
    const double scaled = *value * 10000.0;
    if (std::fabs(scaled) >= 0x1p63) {
        *currency = bound(std::signbit(*value));
        return GWE_OVERFLOW;
    }
    *currency = round_half_even(scaled);
    return GW_OK;
}

GWAPI GWSTATUS GWFloatFromCurrency(GWFLOAT *value, const GWCURRENCY *currency) {
    if (value) *value = 0.0;
    if (!value || !currency) return GWE_INVALID_FLOAT;
    *value = static_cast<double>(*currency) / 10000.0;
    return GW_OK;
}

GWAPI GWSTATUS GWCurrencyFromStream(GWCURRENCY *currency, const GWSTREAM *stream) {
    if (currency) *currency = 0;
    if (!currency || !stream) return GWE_INVALID_CURRENCY;
    return guarded(GWE_MEMORY, [&] {
        NumberMarks marks;
        if (!intl_marks(&marks)) return GWE_INTL_LOAD;
        StreamText text;
        GWSTATUS rc = text.read(stream, GWSTREAMFMT_VMBCS);
        if (rc != GW_OK) return rc;
        return currency_parse(text.view(), marks, currency);
    });
}

}  // extern "C"
