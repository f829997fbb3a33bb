// Packed-decimal text: writing a value with the settings' decimal
// separator, and parsing text into a record's precision and scale.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/codes.h"
#include "data/number_text.h"
#include "data/numeric.h"
#include "data/text_scan.h"

namespace gw {

namespace {
constexpr int64_t kExponentBound = 1000000000000;
}  // namespace

std::size_t numeric_format(const GWNUMERIC &n, std::string_view decimal, char *out) {
    const int precision = n.precision, scale = n.scale;
    int first = 0;  // first significant digit
    while (first < precision && numeric_digit(n, first) == 0) ++first;
    if (first == precision) {  // no significant digit, whatever the sign
        out[0] = '0';
        return 1;
    }
    char *p = out;
    if (n.sign) *p++ = '-';
    const int integerDigits = precision - scale;  // digits before the point
    if (integerDigits <= first) {  // the value is below 1
        *p++ = '0';
    } else {
        for (int i = first; i < std::min(integerDigits, precision); ++i)
            *p++ = static_cast<char>('0' + numeric_digit(n, i));
        for (int i = precision; i < integerDigits; ++i) *p++ = '0';  // negative scale
    }
    if (scale > 0) {
        int last = precision - 1;  // trailing zeros after the point go
        while (last >= std::max(integerDigits, first) && numeric_digit(n, last) == 0) --last;
        const int fractionStart = integerDigits;  // may be negative: leading zeros
        if (last >= std::max(fractionStart, 0)) {
            std::memcpy(p, decimal.data(), decimal.size());
            p += decimal.size();
            for (int i = fractionStart; i <= last; ++i)
                *p++ = static_cast<char>('0' + (i < 0 ? 0 : numeric_digit(n, i)));
        }
    }
    return static_cast<std::size_t>(p - out);
}

GWSTATUS numeric_parse(std::string_view t, std::string_view decimal, GWNUMERIC *target) {
    GWNUMERIC &n = *target;
    n.sign = 0;
    std::size_t i = 0;
    const std::size_t end = t.size();
    while (i < end && is_blank(t[i])) ++i;
    if (i < end && (t[i] == '+' || t[i] == '-')) n.sign = t[i++] == '-' ? 1 : 0;
    if (!digit_at(t, i) && !(mark_at(t, i, decimal) && digit_at(t, i + decimal.size())))
        return GWE_INVALID_NUMERIC;

    // One pass over the mantissa: its significant digits (as many as any
    // precision can take), and the power of ten of the first one.  A second
    // separator ends it.
    uint8_t kept[kNumericMaxDigits];
    int keptCount = 0;
    auto keep_digits = [&] {
        for (; i < end && is_digit(t[i]); ++i)
            if (keptCount < kNumericMaxDigits) kept[keptCount++] = uint8_t(t[i] - '0');
    };
    auto skip_zeros = [&] {
        const std::size_t from = i;
        while (i < end && t[i] == '0') ++i;
        return int64_t(i - from);
    };
    skip_zeros();
    const std::size_t integerStart = i;
    keep_digits();
    const int64_t integerDigits = int64_t(i - integerStart);  // from the first significant
    int64_t zerosAfterPoint = 0;  // fraction zeros before the first significant digit
    if (mark_at(t, i, decimal)) {
        i += decimal.size();
        if (integerDigits == 0) zerosAfterPoint = skip_zeros();
        keep_digits();
    }
    const bool significant = keptCount > 0;  // skipped zeros leave a non-zero digit first

    // The exponent, bounded: text holds fewer than 2^32 digits, so beyond
    // +-10^12 the result is decided anyway.
    int64_t exponent = 0;
    if (i < end && (t[i] == 'E' || t[i] == 'e')) {
        std::size_t k = i + 1;
        while (k < end && is_c_space(t[k])) ++k;
        bool negative = false;
        if (k < end && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
        for (; k < end && is_digit(t[k]); ++k) exponent = std::min<int64_t>(exponent * 10 + (t[k] - '0'), kExponentBound);
        if (negative) exponent = -exponent;
    }

    numeric_clear_digits(n);
    if (!significant) return GW_OK;  // zero never overflows

    // The first significant digit stands at position d - 1.
    const int64_t d = (integerDigits > 0 ? integerDigits : -zerosAfterPoint) + exponent;
    const int precision = n.precision;
    if (d > int64_t(precision) - n.scale) {
        numeric_fill_nines(n);
        return GWE_OVERFLOW;
    }
    // Written from digit index P - S - d; what falls below the lowest
    // place is dropped.
    const int64_t first = int64_t(precision) - n.scale - d;  // >= 0
    for (int k = 0; k < keptCount && first + k < precision; ++k) {
        const int index = int(first + k);
        n.digits[index >> 1] |= uint8_t((index & 1) ? kept[k] : kept[k] << 4);
    }
    return GW_OK;
}

}  // namespace gw
