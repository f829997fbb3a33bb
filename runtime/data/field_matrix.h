// The conversion matrix between the data types: every typed get and set,
// comparison and conversion of field values goes through it when the two
// types differ.
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

// Converts the value at `source` (of type `sourceType`) into the value
// slot `target` (of type `targetType`).  Values are the types' records:
// GWINT, GWFLOAT, GWCURRENCY, GWNUMERIC, GWDATETIME, GWSTREAM, or a
// fieldlist or connection handle.  `format` is the stream format for text
// and binary targets (0: native text for Text, a blob for Binary; between
// two values of one stream type, the source's format).
//
// A numeric target keeps its precision and scale (a zero-filled one counts
// as 88, 44).  A stream target keeps its maximum length and flags.  On a
// status other than 0 or 12801 a non-stream target may hold a partial
// value; callers that must keep the old value convert into a temporary.
//
// Null pointers answer 12301; a target of type 0, 8, 9 or above answers
// 12810 (between two values of types 8 or 9 the handle is copied); a
// pair the matrix does not support 12293.  Numbers that do not fit an
// integer saturate with 12801, and NaN becomes 0 with 12803.
GWSTATUS matrix_convert(int sourceType, const void *source, int targetType, void *target,
                        uint32_t format);

// The integer a double truncates to toward zero, saturated to 32 bits
// with 12801; NaN gives 0 and 12803.
GWSTATUS int_from_double(double value, GWINT *out);

}  // namespace gw
