// Exact decimals for the SQLite connector: decimal text, packed decimals
// (GWNUMERIC), currency amounts and doubles meet here without ever going
// through a double where digits could be lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gwapi.h"

namespace nsqlite {

// A decimal value: the significant digits (no leading or trailing zeros)
// times ten to the exponent.  Zero has no digits.
struct Decimal {
    static constexpr int kMaxDigits = 88;
    bool negative = false;
    int count = 0;       // significant digits, 0..kMaxDigits
    int exponent = 0;    // value = digits x 10^exponent
    char digit[kMaxDigits] = {};  // '0'..'9'
};

// Reads "[blanks][+|-]digits[.digits][e|E[+|-]digits][blanks]" with '.'
// as the separator whatever the locale.  False for anything else, or for
// more than 88 significant digits.
bool decimal_from_text(const char *text, std::size_t length, Decimal *out);

// The digits of a packed decimal (a zero-filled record is zero).  False
// for a record no numeric operation would accept.
bool decimal_from_numeric(const GWNUMERIC &numeric, Decimal *out);

// A packed decimal holding exactly the value: scale 0 or more where 88
// digits allow, negative otherwise.  False when the value needs a scale or
// a precision outside the record's range.
bool decimal_to_numeric(const Decimal &value, GWNUMERIC *out);

// Canonical text: "-" for negative values, no exponent, no leading zeros
// before the units or trailing zeros after the point ("0", "-0.05", "1200").
std::string decimal_to_text(const Decimal &value);

// Currency amounts (value x 10000).  Fraction digits beyond the fourth
// are dropped, as the runtime's own currency reader drops them; false when
// the amount does not fit 64 bits.
void decimal_from_currency(int64_t amount, Decimal *out);
bool decimal_to_currency(const Decimal &value, int64_t *amount);

// The value as a 64-bit integer when it is one.
bool decimal_to_int64(const Decimal &value, int64_t *out);
void decimal_from_int64(int64_t value, Decimal *out);

// A value of at most 15 significant digits as the double nearest to it:
// every such decimal maps to a double of its own, and back (the same
// digits come out of decimal_from_double).  False for longer values or
// exponents a double cannot take exactly in one step.
bool decimal_to_double(const Decimal &value, double *out);

// The quick forms of the common cases, written straight into a packed
// decimal: a 64-bit integer (scale 0), and a double that is an integer of
// at most 15 digits over a power of ten (scale: those fraction digits).
// False when the double needs the general path (decimal_from_double).
void numeric_from_int64(int64_t value, GWNUMERIC *out);
bool numeric_from_short_double(double value, GWNUMERIC *out);

// The other way: a packed decimal of at most 18 digits as an integer of
// its digits and its scale (value = digits x 10^-scale).  False for longer
// or invalid records.
bool numeric_to_short(const GWNUMERIC &numeric, int64_t *digits, int *scale);

// The shortest decimal of at most 15 significant digits that reads back
// as the double (what "%.15g" writes, without its trailing zeros).  False
// for NaN and infinities.
bool decimal_from_double(double value, Decimal *out);

}  // namespace nsqlite
