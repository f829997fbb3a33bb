// Text forms of the number types, free of streams and settings: the
// parsers read a byte string, the formatters write into a caller's buffer.
// The exported conversions wrap them (scalar_stream.cpp, currency.cpp,
// numeric.cpp); the fuzz targets and benchmarks call them directly.
#pragma once

#include <cstddef>
#include <string_view>

#include "gwapi.h"

namespace gw {

// The marks of the international settings that number text may carry.
// An empty mark never matches.
struct NumberMarks {
    std::string_view symbol;     // currency symbol
    std::string_view thousands;  // thousands separator
    std::string_view decimal;    // decimal separator
};

// ---- Integers and floats ------------------------------------------------

// Longest texts the formatters write, without a terminator.
constexpr std::size_t kIntTextMax = 11;    // -2147483648
constexpr std::size_t kFloatTextMax = 24;  // -1.23456789012345e-308

// Decimal digits with a leading "-" for negative values.
std::size_t int_format(GWINT value, char *out);

// At most 15 significant digits: fixed notation for decimal exponents -4
// to 14, else one digit, ".", up to 14 digits, "e", a sign and at least
// three exponent digits ("1.e+020").  "nan", "inf", "-inf"; -0.0 is "-0".
std::size_t float_format(GWFLOAT value, char *out);

// After white space, a digit or "-" must follow, then the digits are read.
// A value outside 32 bits saturates with 12801; anything else answers
// 12803 with 0.  "-" alone is 0.
GWSTATUS int_parse(std::string_view text, GWINT *out);

// After white space, a digit, or "." or "-" directly followed by a digit,
// must follow; then a decimal number with an optional exponent is read
// ("." is the decimal point, never hexadecimal).  A magnitude beyond the
// double range answers 12801 with +-HUGE_VAL; text that does not start
// like a number answers 12804 with 0.
GWSTATUS float_parse(std::string_view text, GWFLOAT *out);

// ---- Currency -----------------------------------------------------------

constexpr std::size_t kCurrencyTextMax = 21;  // -922337203685477.5808

// "[-]integer.ffff", always with "." and four fraction digits.
std::size_t currency_format(GWCURRENCY value, char *out);

// Parses currency text with the settings' symbol and separators.  Answers
// 0, 12801 with the value saturated to +-(2^63 - 1), or 12805 with 0.
GWSTATUS currency_parse(std::string_view text, const NumberMarks &marks, GWCURRENCY *out);

// ---- Numeric ------------------------------------------------------------

// Longest numeric text: sign, "0", separator, 127 + 88 digits.
constexpr std::size_t kNumericTextMax = 1 + 1 + 10 + 127 + 88 + 127;

// Writes the value with the decimal separator given; a value without a
// significant digit is "0".  `value` must be valid (numeric.h).
std::size_t numeric_format(const GWNUMERIC &value, std::string_view decimal, char *out);

// Parses text into `target`, which keeps its precision and scale and must
// be valid.  Digits below the lowest position are dropped; a value needing
// more integer places than the target has sets all digits to 9 and answers
// 12801; text that does not start like a number answers 12806.
GWSTATUS numeric_parse(std::string_view text, std::string_view decimal, GWNUMERIC *target);

}  // namespace gw
