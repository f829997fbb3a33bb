// Exact decimal conversions (see decimal_text.h).
#include "decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace nsqlite {
namespace {

// Powers of ten up to 1e22 are exact as doubles; 1e23 is not. The conversions below rely on this
// for correct rounding, so the table must not be extended.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow = 22;
// Any integer of 15 digits lies below 2^53 and is therefore exact in a double.
constexpr int kDoubleDigits = 15;

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Drops the trailing zeros of the digits into the exponent.
void normalise(Decimal *d) {
    // 1200 with exponent 0 becomes 12 with exponent 2. Functions taking a Decimal rely on this
    // form, for instance to see from a negative exponent that there is a real fraction.
    while (d->count > 0 && d->digit[d->count - 1] == '0') {
        --d->count;
        ++d->exponent;
    }
    // Zero has a single form: no digits, no sign, exponent 0. Testing count for 0 is therefore
    // enough everywhere else.
    if (d->count == 0) {
        d->negative = false;
        d->exponent = 0;
    }
}

// Digits of a non-negative integer, most significant first.
void set_unsigned(uint64_t magnitude, Decimal *out) {
    // A 64-bit value has at most 20 digits. They come out lowest first and are reversed below;
    // zero yields none. The sign is left to the caller.
    char buffer[24];
    int n = 0;
    while (magnitude) {
        buffer[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    out->count = n;
    out->exponent = 0;
    for (int i = 0; i < n; ++i) out->digit[i] = buffer[n - 1 - i];
    normalise(out);
}

// Two decimal digits as one packed byte.
struct PackedPairs {
    uint8_t byte[100];
    constexpr PackedPairs() : byte() {
        // The tens go in the high four bits and the units in the low four: 47 becomes 0x47.
        for (int i = 0; i < 100; ++i) byte[i] = uint8_t((i / 10) << 4 | (i % 10));
    }
};
constexpr PackedPairs kPairs;

// Packs `magnitude` x 10^-scale: as many digits as the magnitude has.
void pack(uint64_t magnitude, int scale, bool negative, GWNUMERIC *out) {
    // Clearing the whole record leaves every digit place that is not written as zero.
    std::memset(out, 0, sizeof *out);
    out->valid = 0x80;
    out->scale = int8_t(scale);
    out->sign = negative && magnitude != 0 ? 1 : 0;
    // Sixteen digits of four bits each are exactly what 64 bits hold; larger magnitudes take the
    // digit loop below.
    if (magnitude < 10000000000000000ull) {
        // Up to 16 digits: packed right-aligned in 64 bits, then moved to
        // the record's first bytes, most significant digit first.
        uint64_t bcd = 0;
        for (int shift = 0; magnitude; shift += 8, magnitude /= 100)
            bcd |= uint64_t(kPairs.byte[magnitude % 100]) << shift;
        // The digit count is the used bits rounded up to whole groups of four: 12345 packs to
        // 0x12345, 17 bits, so 5 digits. Zero is set apart because counting the leading zeros of 0
        // is undefined.
        const int n = bcd ? (64 - __builtin_clzll(bcd) + 3) / 4 : 1;
        out->precision = uint8_t(n);
        // The shift puts the first digit in the top four bits, and the byte swap makes a
        // little-endian machine store that byte first: 0x12345 ends up as bytes 12 34 50. With n
        // at least 1 the shift stays below 64.
        const uint64_t aligned = __builtin_bswap64(bcd << (64 - 4 * n));
        std::memcpy(out->digits, &aligned, sizeof aligned);
        return;
    }
    int n = 1;
    // The test on n comes first, so the bound is not used again after it passes 10^19 and wraps.
    for (uint64_t bound = 10; n < 20 && magnitude >= bound; bound *= 10) ++n;
    out->precision = uint8_t(n);
    for (int i = n - 1; i >= 0; --i, magnitude /= 10) {
        const unsigned d = unsigned(magnitude % 10);
        // Even positions fill the high half of a byte, odd ones the low half.
        out->digits[i >> 1] |= uint8_t((i & 1) ? d : d << 4);
    }
}

// The fewest fraction digits s (0..22) for which an integer of at most 15
// digits over 10^s reads back as the magnitude; false when there is none.
bool short_form(double magnitude, uint64_t *digits, int *scale) {
    // Written as a negated range so that NaN fails too. Zero also fails, and callers deal with it
    // beforehand.
    if (!(magnitude >= 1e-7 && magnitude < 1e15)) return false;
    for (int s = 0; s <= kMaxExactPow; ++s) {
        const double scaled = magnitude * kPow10[s];
        // Scaling further only makes the number larger, so no integer of 15 digits can follow.
        if (scaled >= 1e15) return false;
        const uint64_t rounded = uint64_t(scaled + 0.5);  // exact below 2^52
        // Only a near-integer is worth the exact test (a division).
        if (std::fabs(scaled - double(rounded)) > scaled * 1e-9) continue;
        // Both operands are exact, so the quotient is the double nearest to that decimal, and
        // equality means the short decimal reads back as the same value. 12.5 fails at s = 0 and
        // succeeds at s = 1 with digits 125.
        if (double(rounded) / kPow10[s] == magnitude) {
            *digits = rounded;
            *scale = s;
            return true;
        }
    }
    return false;
}

}  // namespace

void numeric_from_int64(int64_t value, GWNUMERIC *out) {
    // Negating as unsigned also gives the right magnitude, 2^63, for the lowest int64, which has
    // no positive counterpart.
    pack(value < 0 ? 0 - uint64_t(value) : uint64_t(value), 0, value < 0, out);
}

// False means that no decimal of at most 15 digits reads back as the value; the record is then
// left untouched.
bool numeric_from_short_double(double value, GWNUMERIC *out) {
    uint64_t digits;
    int scale;
    if (value == 0) {
        pack(0, 0, false, out);
        return true;
    }
    if (!short_form(std::fabs(value), &digits, &scale)) return false;
    pack(digits, scale, value < 0, out);
    return true;
}

bool numeric_to_short(const GWNUMERIC &numeric, int64_t *digits, int *scale) {
    // Eighteen digits always fit an int64, so the loop needs no overflow test. Leading zeros count
    // towards the 18, and the outputs are set only on success.
    if (numeric.valid != 0x80 || numeric.precision > 18 || numeric.precision == 0) return false;
    int64_t value = 0;
    for (int i = 0; i < numeric.precision; ++i) {
        const uint8_t b = numeric.digits[i >> 1];
        const int d = (i & 1) ? (b & 0x0F) : (b >> 4);
        if (d > 9) return false;
        value = value * 10 + d;
    }
    *digits = numeric.sign ? -value : value;
    *scale = numeric.scale;
    return true;
}

// Accepts blanks around an optional sign, digits with at most one point, and an optional exponent.
// " -0012.50e1 " collects 1250 with two fraction digits and exponent 1, giving 1250 x 10^-1, which
// normalise turns into -125.
bool decimal_from_text(const char *text, std::size_t length, Decimal *out) {
    *out = Decimal{};
    const char *p = text;
    const char *end = text + length;
    while (p < end && is_blank(*p)) ++p;
    while (end > p && is_blank(end[-1])) --end;
    if (p < end && (*p == '+' || *p == '-')) out->negative = *p++ == '-';
    bool seenDigit = false, seenPoint = false;
    int fractionDigits = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (is_digit(c)) {
            seenDigit = true;
            if (seenPoint) ++fractionDigits;
            // A leading zero is not stored, but behind the point it has already been counted: 0.05
            // keeps the digit 5 with two fraction digits.
            if (c == '0' && out->count == 0) continue;  // not significant yet
            if (out->count == Decimal::kMaxDigits) {
                // Only zeros may follow the 88th digit; they move the exponent.
                if (c != '0') return false;
                // A zero dropped before the point makes the value ten times larger than the stored
                // digits say. One dropped behind it changes nothing, so its count is taken back.
                if (!seenPoint) ++out->exponent;
                else --fractionDigits;
                continue;
            }
            out->digit[out->count++] = c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            // Stops at an exponent mark or at anything foreign; the test for the end of the text
            // further down refuses the latter.
            break;
        }
    }
    if (!seenDigit) return false;
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p == end || !is_digit(*p)) return false;
        for (; p < end && is_digit(*p); ++p) {
            exponent = exponent * 10 + (*p - '0');
            // Testing after each digit also keeps the sum far from overflow, however long the
            // exponent is.
            if (exponent > 100000) return false;  // far outside any numeric
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (p != end) return false;
    out->exponent += int(exponent) - fractionDigits;
    normalise(out);
    return true;
}

bool decimal_from_numeric(const GWNUMERIC &numeric, Decimal *out) {
    *out = Decimal{};
    const bool zeroFilled = numeric.precision == 0 && numeric.scale == 0 && numeric.sign == 0 &&
                            numeric.valid == 0;
    // A record that was never filled in reads as zero, although it lacks the valid mark.
    if (zeroFilled) return true;
    if (numeric.valid != 0x80 || numeric.precision > Decimal::kMaxDigits || numeric.scale < -127 ||
        int(numeric.scale) - int(numeric.precision) < -127)
        return false;
    // Digit i stands at position precision - scale - 1 - i, so the last one
    // is at -scale: the value is the digits from the first significant one
    // on, times 10^-scale.
    for (int i = 0; i < numeric.precision; ++i) {
        const uint8_t b = numeric.digits[i >> 1];
        const int d = (i & 1) ? (b & 0x0F) : (b >> 4);
        if (d > 9) return false;
        // Skipping leading zeros leaves the exponent alone, since it is counted from the last
        // digit: digits 0125 with scale 2 are 125 x 10^-2, or 1.25.
        if (d == 0 && out->count == 0) continue;
        out->digit[out->count++] = char('0' + d);
    }
    out->exponent = -int(numeric.scale);
    out->negative = numeric.sign != 0;
    normalise(out);
    return true;
}

bool decimal_to_numeric(const Decimal &value, GWNUMERIC *out) {
    std::memset(out, 0, sizeof *out);
    out->valid = 0x80;
    if (value.count == 0) {
        // Zero is stored as one digit, because precision 0 belongs to the zero-filled record.
        out->precision = 1;
        return true;
    }
    int precision, scale;
    // 12 with exponent 2 is stored as 1200, precision 4 and scale 0. When the zeros do not fit, a
    // negative scale carries them: 12 with exponent 100 keeps precision 2 and scale -100.
    if (value.exponent >= 0 && value.count + value.exponent <= Decimal::kMaxDigits) {
        precision = value.count + value.exponent;  // units written out as zeros
        scale = 0;
    } else {
        precision = value.count;
        scale = -value.exponent;
    }
    if (scale > 127 || scale < -127 || scale - precision < -127) return false;
    out->precision = uint8_t(precision);
    out->scale = int8_t(scale);
    out->sign = value.negative ? 1 : 0;
    // Only the significant digits are written; the zeros that precision counts beyond them come
    // from the clearing above.
    for (int i = 0; i < value.count; ++i) {
        const int d = value.digit[i] - '0';
        uint8_t &b = out->digits[i >> 1];
        b = (i & 1) ? uint8_t((b & 0xF0) | d) : uint8_t((b & 0x0F) | (d << 4));
    }
    return true;
}

std::string decimal_to_text(const Decimal &value) {
    if (value.count == 0) return "0";
    std::string text;
    text.reserve(std::size_t(value.count) + std::size_t(std::abs(value.exponent)) + 3);
    if (value.negative) text += '-';
    // This count picks the layout, and no exponent is ever written: 5 with exponent -3 gives -2
    // and "0.005", 125 with -2 gives 1 and "1.25", 12 with 2 gives 4 and "1200".
    const int integerDigits = value.count + value.exponent;  // digits before the point
    if (integerDigits <= 0) {
        text += "0.";
        text.append(std::size_t(-integerDigits), '0');
        text.append(value.digit, std::size_t(value.count));
    } else if (value.exponent >= 0) {
        text.append(value.digit, std::size_t(value.count));
        text.append(std::size_t(value.exponent), '0');
    } else {
        text.append(value.digit, std::size_t(integerDigits));
        text += '.';
        text.append(value.digit + integerDigits, std::size_t(value.count - integerDigits));
    }
    return text;
}

void decimal_from_currency(int64_t amount, Decimal *out) {
    *out = Decimal{};
    const uint64_t magnitude = amount < 0 ? 0 - uint64_t(amount) : uint64_t(amount);
    set_unsigned(magnitude, out);
    if (out->count) {
        out->negative = amount < 0;
        // The amount counts ten-thousandths: 125000 is normalised to 125 with exponent 3, and
        // taking off 4 leaves 125 x 10^-1, or 12.5.
        out->exponent -= 4;
    }
}

bool decimal_to_currency(const Decimal &value, int64_t *amount) {
    *amount = 0;
    if (value.count == 0) return true;
    // Digits of the amount: those standing at 10^-4 and above.
    uint64_t magnitude = 0;
    const int top = value.count + value.exponent + 4;  // digits of the amount
    // With at most 19 digits, neither a single digit's share nor the total can exceed 64 unsigned
    // bits.
    if (top > 19) return false;
    for (int i = 0; i < value.count; ++i) {
        const int position = value.exponent + (value.count - 1 - i) + 4;  // in the amount
        // Places finer than a ten-thousandth are cut off, not rounded: 1.23456 becomes 12345.
        if (position < 0) break;
        uint64_t d = uint64_t(value.digit[i] - '0');
        for (int k = 0; k < position; ++k) d *= 10;
        if (magnitude > UINT64_MAX - d) return false;
        magnitude += d;
    }
    if (magnitude > uint64_t(INT64_MAX)) return false;
    *amount = value.negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

bool decimal_to_int64(const Decimal &value, int64_t *out) {
    *out = 0;
    if (value.count == 0) return true;
    // In a normalised value a negative exponent means a fraction that is not zero, so the
    // conversion fails instead of cutting it off.
    if (value.exponent < 0 || value.count + value.exponent > 19) return false;
    uint64_t magnitude = 0;
    for (int i = 0; i < value.count; ++i) magnitude = magnitude * 10 + uint64_t(value.digit[i] - '0');
    for (int k = 0; k < value.exponent; ++k) {
        if (magnitude > UINT64_MAX / 10) return false;
        magnitude *= 10;
    }
    // Negative values reach one further, to -2^63; the negation below is done unsigned so that
    // this value does not overflow.
    const uint64_t limit = value.negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (magnitude > limit) return false;
    *out = value.negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

void decimal_from_int64(int64_t value, Decimal *out) {
    *out = Decimal{};
    set_unsigned(value < 0 ? 0 - uint64_t(value) : uint64_t(value), out);
    // The sign is set after the digits and only when there are some, which keeps zero unsigned.
    if (out->count) out->negative = value < 0;
}

bool decimal_to_double(const Decimal &value, double *out) {
    *out = 0;
    if (value.count == 0) return true;
    // Outside these limits an operand might not be exact and the result could be rounded twice, so
    // the function declines rather than approximate.
    if (value.count > kDoubleDigits || value.exponent > kMaxExactPow ||
        value.exponent < -kMaxExactPow)
        return false;
    int64_t digits = 0;
    for (int i = 0; i < value.count; ++i) digits = digits * 10 + (value.digit[i] - '0');
    // Both operands are exact, so the one operation rounds correctly.
    double result = value.exponent >= 0 ? double(digits) * kPow10[value.exponent]
                                        : double(digits) / kPow10[-value.exponent];
    *out = value.negative ? -result : result;
    return true;
}

bool decimal_from_double(double value, Decimal *out) {
    *out = Decimal{};
    if (!std::isfinite(value)) return false;
    if (value == 0) return true;
    const double magnitude = std::fabs(value);
    uint64_t digits;
    int scale;
    // The short form is tried first so that 0.1 becomes the single digit 1 with exponent -1 and
    // not the long expansion of its binary value.
    if (short_form(magnitude, &digits, &scale)) {
        set_unsigned(digits, out);
        out->exponent -= scale;
        out->negative = value < 0;
        return true;
    }
    // Anything else: the 15 significant digits of the library's rounding.
    char buffer[64];
    // One digit before the point and 14 behind it make 15: a third is written as
    // 3.33333333333333e-01. The signed value is passed, so decimal_from_text picks up the sign
    // along with the exponent.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, kDoubleDigits - 1);
    if (result.ec != std::errc()) return false;
    return decimal_from_text(buffer, std::size_t(result.ptr - buffer), out);
}

}  // namespace nsqlite
