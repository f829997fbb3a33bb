// Text translation into the runtime's internal text form (VMBCS).
//
// Translation between character sets is bound at system start once the
// character services are loaded.  Until then these functions pass the bytes
// through unchanged, which is exact for ASCII text.
#pragma once

#include <string>
#include <string_view>

#include "gwapi.h"

namespace gw {

// Both append functions may throw std::bad_alloc from the string; callers
// that build text this way catch it once around the whole job.

// Text format of IBM code page 850, the character set of catalog texts.
constexpr uint32_t kTextFormatIbm850 = 9;

// Appends the text of a stream (any text format) in VMBCS.  A null or
// empty stream appends nothing.
GWSTATUS text_append_vmbcs(const GWSTREAM *source, std::string &out);

// Appends 8-bit text of a given text format in VMBCS, translating even
// where the formats are thought to agree (catalog texts).
GWSTATUS text_append_vmbcs_forced(uint32_t format, std::string_view text, std::string &out);

}  // namespace gw
