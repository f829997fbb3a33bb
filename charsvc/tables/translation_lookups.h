// The lookups of translation tables: between a code page and UCS-2, between
// a code page and VMBCS, and between the two pivots.
#pragma once

#include "charset_map.h"
#include "table_body.h"
#include "vmbcs_model.h"

namespace gw {
namespace tlbc {

// Code page -> UCS-2 (output kind 0x82).
Lookup codepage_to_unicode(const CharsetMap &set);
// UCS-2 (kana pairs included) -> code page: kind 0x01 for single-byte sets,
// kind 0x25 (bytes up to a zero byte) when some character takes more.
Lookup unicode_to_codepage(const CharsetMap &set);

// Code page -> VMBCS (kind 0x43) and VMBCS -> code page.
Lookup codepage_to_vmbcs(const CharsetMap &set, const VmbcsModel &vmbcs);
Lookup vmbcs_to_codepage(const CharsetMap &set, const VmbcsModel &vmbcs);

// UCS-2 -> VMBCS and back.
Lookup unicode_to_vmbcs(const VmbcsModel &vmbcs);
Lookup vmbcs_to_unicode(const VmbcsModel &vmbcs);
// VMBCS -> VMBCS, rewriting a character for the destination's group.
Lookup vmbcs_to_vmbcs(const VmbcsModel &vmbcs);

// Header byte 88 for a translation table with this set.
uint8_t translation_flags(const Charset &cs);

}  // namespace tlbc
}  // namespace gw
