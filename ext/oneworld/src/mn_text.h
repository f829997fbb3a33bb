// MATH_NUMERIC as sign, integer digits and fraction digits: the one place that
// reads and writes the raw record, shared by libjdel and the kernel library.
#ifndef OW_MN_TEXT_H
#define OW_MN_TEXT_H

#include <string>

#include "jdel.h"

namespace ow {

struct MnParts {
    bool negative = false;
    std::string intDigits;   // no leading zeros; empty for 0
    std::string fracDigits;  // exactly `decimals` digits
};

// MN_OK, or MN_INVALID for a malformed record (unterminated or non-digit
// digits, decimals or length out of range, a sign other than '-' or 0).
// A record with length 0 reads as zero.
int mn_split(const MATH_NUMERIC *m, MnParts *out);

// Builds a record from parts; MN_OVERFLOW when it needs more than 32 digits.
int mn_assign(MATH_NUMERIC *m, bool negative, const std::string &intDigits, const std::string &fracDigits);

}  // namespace ow

#endif
