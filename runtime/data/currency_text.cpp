// Currency text: the amount with four fraction digits, and the parser that
// reads amounts written with the international settings' marks.
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/codes.h"
#include "data/number_text.h"
#include "data/text_scan.h"

namespace gw {

namespace {
constexpr int64_t kCurrencyMax = INT64_MAX;
constexpr uint64_t kWholeMax = uint64_t(kCurrencyMax) / 10000;  // 922337203685477
}  // namespace

std::size_t currency_format(GWCURRENCY value, char *out) {
    // Negated as unsigned, so that even the most negative raw value prints.
    const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    char *p = out;
    if (value < 0) *p++ = '-';
    p = std::to_chars(p, p + 20, magnitude / 10000).ptr;
    *p++ = '.';
    uint64_t fraction = magnitude % 10000;
    for (int i = 3; i >= 0; --i, fraction /= 10) p[i] = static_cast<char>('0' + fraction % 10);
    return static_cast<std::size_t>(p + 4 - out);
}

GWSTATUS currency_parse(std::string_view t, const NumberMarks &marks, GWCURRENCY *out) {
    *out = 0;
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && is_blank(t[i])) ++i;
    if (i == n) return GW_OK;

    bool negative = false;
    if (t[i] == '(') {
        negative = true;
        ++i;
    }
    if (mark_at(t, i, marks.symbol)) i += marks.symbol.size();
    if (i < n && t[i] == '-') {
        negative = !negative;
        ++i;
    } else if (i < n && t[i] == '+') {
        ++i;
    }
    if (!digit_at(t, i) && !(mark_at(t, i, marks.decimal) && digit_at(t, i + marks.decimal.size())))
        return GWE_INVALID_CURRENCY;

    // Leading zeros are not counted: only the value decides overflow.
    uint64_t whole = 0;
    bool overflow = false, point = false;
    int fraction = 0, fractionDigits = 0;
    while (i < n) {
        const char c = t[i];
        if (is_digit(c)) {
            if (!point) {
                whole = whole * 10 + uint64_t(c - '0');
                if (whole > kWholeMax) {
                    overflow = true;
                    whole = kWholeMax + 1;  // keeps the product in range
                }
            } else if (fractionDigits < 4) {  // further digits are dropped
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
            ++i;
        } else if (mark_at(t, i, marks.decimal)) {
            if (point) break;  // a second decimal separator ends the number
            point = true;
            i += marks.decimal.size();
        } else if (mark_at(t, i, marks.thousands)) {
            i += marks.thousands.size();
        } else {
            break;  // the rest of the text, a closing ")" included, is ignored
        }
    }
    for (; fractionDigits < 4; ++fractionDigits) fraction *= 10;
    const uint64_t amount = whole * 10000 + uint64_t(fraction);
    if (overflow || amount > uint64_t(kCurrencyMax)) {
        *out = negative ? -kCurrencyMax : kCurrencyMax;
        return GWE_OVERFLOW;
    }
    *out = negative ? -int64_t(amount) : int64_t(amount);
    return GW_OK;
}

}  // namespace gw
