// The text forms of value lists and composites, and list comparison, as
// the stream conversions and comparison use them.  Lists live in binary
// streams of the formats GWSTREAMFMT_TEXTLIST, _NUMBERLIST and
// _DATETIMELIST; composites (GWSTREAMFMT_COMPOSITE) are read-only.  The
// layouts are in list_layout.h, the reading rules in list_text.cpp.
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

inline bool format_is_list(uint32_t format) {
    return format == GWSTREAMFMT_TEXTLIST || format == GWSTREAMFMT_NUMBERLIST ||
           format == GWSTREAMFMT_DATETIMELIST;
}

// Renders a composite or list stream as VMBCS text into `text` (a fresh
// record), which receives format GWSTREAMFMT_VMBCS.  A malformed list
// answers 12294, 12295 or 12296, a malformed composite 12293.
GWSTATUS list_render_text(const GWSTREAM *source, GWSTREAM *text);

// Parses `length` bytes of VMBCS text into a list of the given list format,
// written into `destination` by the sizing rule (never cut: a list that
// does not fit answers 12801).  A bad element answers 12295 (number) or
// 12807 (datetime), a list beyond 65535 bytes 12801.
GWSTATUS list_parse_text(const char *text, uint32_t length, uint32_t format,
                         GWSTREAM *destination);

// Compares two lists of the same list format element by element:
// *result < 0, 0 or > 0.
GWSTATUS list_compare(const GWSTREAM *first, const GWSTREAM *second, int *result);

}  // namespace gw
