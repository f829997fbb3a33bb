// Format resolution and the conversion engine behind GWStreamConvert,
// GWStreamSetFormat and every internal conversion (comparison, append,
// case conversion, substitution, and later the scalar and field value
// conversions).
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

// What a format word means under the current translation level and native
// character set, given the conversion options (GWCONVF_FORCE keeps text
// formats as they are written).
uint32_t format_resolve(uint32_t format, uint32_t options);

// Converts `source` into `destination` in format `format` with GWCONVF_*
// options.  On failure the destination is left empty with its own maximum
// length and flags (GWCONVF_KEEPDEST) or zero-filled, and the status is
// answered.  The destination may be the source or a view of it.
GWSTATUS stream_convert(GWSTREAM *destination, const GWSTREAM *source, uint32_t format,
                        uint32_t options);

}  // namespace gw
