// Integer and float text.  Built on std::to_chars and std::from_chars,
// which neither read the process locale nor accept hexadecimal.
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "common/codes.h"
#include "data/number_text.h"
#include "data/text_scan.h"

namespace gw {

// Writes integers and floats as text into caller-supplied buffers and reads them back. The writers
// add no terminating zero and return the length, so the caller must carry it along and provide the
// full maximum size. The readers skip leading white space, stop at the first character that cannot
// continue the number, and set the output to 0 before looking at the text. Values out of range are
// reported as overflow, except floats too small to represent.
std::size_t int_format(GWINT value, char *out) {
    return static_cast<std::size_t>(std::to_chars(out, out + kIntTextMax, value).ptr - out);
}

// Rounds to 15 significant digits first, then lays those digits out in plain or exponent form.
std::size_t float_format(GWFLOAT value, char *out) {
    char *p = out;
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    // The sign bit is tested instead of value < 0 so that negative zero prints as "-0".
    if (std::signbit(value)) *p++ = '-';
    value = std::fabs(value);
    if (std::isinf(value)) {
        std::memcpy(p, "inf", 3);
        return static_cast<std::size_t>(p + 3 - out);
    }
    // 15 significant digits, correctly rounded: "d.dddddddddddddde+XX".
    char sci[32];
    const char *sciEnd = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14).ptr;
    char digits[15];
    digits[0] = sci[0];
    // Skips the point at sci[1]. With 14 decimals the "e" is at index 16 and the exponent's sign
    // at 17.
    std::memcpy(digits + 1, sci + 2, 14);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(sci + 17 + (sci[17] == '+'), sciEnd, exponent);

    // The exponent is the one after rounding, so 999999999999999.9 counts as 15 and prints as
    // "1.e+015". 0.0001 stays plain, while 0.00001 becomes "1.e-005".
    if (exponent < -4 || exponent > 14) {
        *p++ = digits[0];
        *p++ = '.';  // kept even when no digit follows
        std::memcpy(p, digits + 1, count - 1);
        p += count - 1;
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        *p++ = char('0' + magnitude / 100);
        *p++ = char('0' + magnitude / 10 % 10);
        *p++ = char('0' + magnitude % 10);
    } else if (exponent >= 0) {
        const int integerDigits = exponent + 1;
        // Trimmed zeros are put back before the point: 1500 has digits "15" and exponent 3.
        for (int i = 0; i < integerDigits; ++i) *p++ = i < count ? digits[i] : '0';
        if (count > integerDigits) {
            *p++ = '.';
            std::memcpy(p, digits + integerDigits, count - integerDigits);
            p += count - integerDigits;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        // Writes -exponent - 1 zeros: 0.0012 has exponent -3 and gets two.
        for (int i = -1; i > exponent; --i) *p++ = '0';
        std::memcpy(p, digits, count);
        p += count;
    }
    return static_cast<std::size_t>(p - out);
}

// A leading minus is accepted, a plus is not. "12abc" reads as 12.
GWSTATUS int_parse(std::string_view t, GWINT *out) {
    *out = 0;
    std::size_t i = 0;
    while (i < t.size() && is_c_space(t[i])) ++i;
    if (i == t.size() || !(is_digit(t[i]) || t[i] == '-')) return GWE_INVALID_INT;
    const bool negative = t[i] == '-';
    if (negative) ++i;
    // The negative range reaches one further, to 2147483648.
    const uint64_t limit = negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < t.size() && is_digit(t[i]); ++i) {
        magnitude = magnitude * 10 + uint64_t(t[i] - '0');
        if (magnitude > limit) {
            overflow = true;
            // Pinning to the limit keeps the 64-bit product from overflowing however many digits
            // follow, and delivers the nearest bound along with the overflow status.
            magnitude = limit;
        }
    }
    *out = negative ? GWINT(-int64_t(magnitude)) : GWINT(magnitude);
    return overflow ? GWE_OVERFLOW : GW_OK;
}

namespace {

// The C library's reading of a decimal number, with "." whatever the
// process locale; used only to tell overflow from underflow.
double c_strtod(std::string_view number) {
    // Created on first use and kept for the life of the process.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtod_l needs a terminating zero, which a view does not promise.
    const std::string copy(number);
    return c ? strtod_l(copy.c_str(), nullptr, c) : 0.0;
}

}  // namespace

GWSTATUS float_parse(std::string_view t, GWFLOAT *out) {
    *out = 0.0;
    std::size_t i = 0;
    while (i < t.size() && is_c_space(t[i])) ++i;
    const bool leadingMark = i < t.size() && (t[i] == '.' || t[i] == '-');
    // Demanding a digit here keeps out "inf" and "nan", which from_chars would accept. ".5" and
    // "-5" pass; "+5" and "-.5" do not.
    if (!(digit_at(t, i) || (leadingMark && digit_at(t, i + 1)))) return GWE_INVALID_FLOAT;
    double value = 0.0;
    const char *begin = t.data() + i;
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), value, std::chars_format::general);
    // from_chars leaves value unchanged here and does not tell too large from too small, so the
    // number is read again: "-1e999" gives minus infinity and overflow.
    if (error == std::errc::result_out_of_range) {
        value = c_strtod(std::string_view(begin, std::size_t(end - begin)));
        *out = value;
        return std::isinf(value) ? GWE_OVERFLOW : GW_OK;  // an underflow reads as 0
    }
    if (error != std::errc()) return GWE_INVALID_FLOAT;
    *out = value;
    return GW_OK;
}

}  // namespace gw
