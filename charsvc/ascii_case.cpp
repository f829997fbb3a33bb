/*
 * Fills one table of ASCII case mappings and classes on the first call to ascii_classes() and
 * returns that same table afterwards. The function-local static makes the first call safe across
 * threads. Indexes must stay below 128, so callers test the byte first.
 */
#include "ascii_case.h"

#include <locale.h>

#include <cctype>

namespace xs {

namespace {

AsciiClasses build() {
    AsciiClasses t = {};
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (int b = 0; b < 128; ++b) {
        if (c) {
            t.upper[b] = static_cast<uint8_t>(toupper_l(b, c));
            t.lower[b] = static_cast<uint8_t>(tolower_l(b, c));
            // The comparison matters: these functions may return any nonzero value, and 256 stored
            // in a uint8_t would become 0.
            t.isUpper[b] = isupper_l(b, c) != 0;
            t.isLower[b] = islower_l(b, c) != 0;
            t.isAlpha[b] = isalpha_l(b, c) != 0;
            t.isDigit[b] = isdigit_l(b, c) != 0;
        } else {  // the C locale is always there; this is only a guard
            t.upper[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
            t.lower[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            t.isUpper[b] = b >= 'A' && b <= 'Z';
            t.isLower[b] = b >= 'a' && b <= 'z';
            t.isAlpha[b] = t.isUpper[b] || t.isLower[b];
            t.isDigit[b] = b >= '0' && b <= '9';
        }
    }
    if (c) freelocale(c);
    return t;
}

}  // namespace

const AsciiClasses &ascii_classes() {
    static const AsciiClasses table = build();
    return table;
}

}  // namespace xs
