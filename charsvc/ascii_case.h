// ASCII case and character classes by the standard library's functions in
// the C locale, whatever locale the process has set: built once into small
// tables so that the string loops do not call through the locale.
#pragma once

#include <cstdint>

namespace xs {

struct AsciiClasses {
    uint8_t upper[128];
    uint8_t lower[128];
    uint8_t isUpper[128];
    uint8_t isLower[128];
    uint8_t isAlpha[128];
    uint8_t isDigit[128];
};

const AsciiClasses &ascii_classes();

}  // namespace xs
