// The packed-decimal record: validity, first use of a zero-filled record,
// and digit access.  Digit i of a record of precision P and scale S stands
// at the decimal position P - S - 1 - i (0 is the units).
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

constexpr int kNumericMaxDigits = 88;
constexpr uint8_t kNumericMarker = 0x80;
// Lowest and highest decimal positions a valid record can hold a digit at;
// addition works within one more position above.
constexpr int kNumericLowest = -127;
constexpr int kNumericHighest = 126;

// A created record: at most 88 digits, a scale of -127..127, and no digit
// above 10^126 (scale - precision >= -127), so arithmetic stays inside its
// work area.
inline bool numeric_header_valid(uint8_t precision, int scale) {
    return precision <= kNumericMaxDigits && scale >= -127 && scale <= 127 &&
           scale - int(precision) >= -127;
}

inline bool numeric_valid(const GWNUMERIC *n) {
    return n && n->valid == kNumericMarker && numeric_header_valid(n->precision, n->scale);
}

inline bool numeric_zero_filled(const GWNUMERIC *n) {
    return n && n->precision == 0 && n->scale == 0 && n->sign == 0 && n->valid == 0;
}

// Checks a record before use; a zero-filled one becomes the created
// numeric (88, 44) of value zero.  False for null or invalid records.
bool numeric_prepare(GWNUMERIC *n);

inline int numeric_digit(const GWNUMERIC &n, int i) {
    const uint8_t b = n.digits[i >> 1];
    return (i & 1) ? (b & 0x0F) : (b >> 4);
}

inline void numeric_set_digit(GWNUMERIC &n, int i, int d) {
    uint8_t &b = n.digits[i >> 1];
    b = (i & 1) ? uint8_t((b & 0xF0) | d) : uint8_t((b & 0x0F) | (d << 4));
}

// Position of the most significant digit and of the least one.
inline int numeric_top(const GWNUMERIC &n) { return int(n.precision) - n.scale - 1; }
inline int numeric_low(const GWNUMERIC &n) { return -int(n.scale); }

// Every digit zero, the sign kept.
inline void numeric_clear_digits(GWNUMERIC &n) {
    for (uint8_t &b : n.digits) b = 0;
}

// Every digit of the precision 9: the bound an overflow delivers.
inline void numeric_fill_nines(GWNUMERIC &n) {
    numeric_clear_digits(n);
    for (int i = 0; i < n.precision; ++i) numeric_set_digit(n, i, 9);
}

}  // namespace gw
