// Character set identifiers and the names around them, through the
// identifier mapping tables of the file's class 67 table: code pages of a
// platform to csids and back, character-set names, language and country
// names to locales and ISO codes and back.
#pragma once

#include <cstdint>

#include "status.h"
#include "xstxt.h"

namespace xs {

// xsTXTCsidConvExt: see xstxt.h for which pointer is read and which written.
Status csid_conv_ext(void *first, void *second, uint32_t direction, uint32_t platform,
                     const xsTXTAnchorBlock *anchor);

// xsTXTCsidConv: direction 1 maps a Windows code page to a csid that the
// file can translate (to Unicode or else to VMBCS), 31 with the failure
// otherwise; direction 2 maps a csid back to its code page.
Status csid_conv(void *first, void *second, uint32_t direction, const xsTXTAnchorBlock *anchor);

}  // namespace xs
