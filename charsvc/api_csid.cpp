// Exports: character set identifiers from and to platform code pages and
// names.
#include "csid_conv.h"
#include "guard.h"
#include "xstxt.h"

using namespace xs;

extern "C" {

XSTXTSTATUS xsTXTCsidConv(void *first, void *second, uint32_t direction, const xsTXTAnchorBlock *anchor) {
    return guarded([&]() -> Status { return csid_conv(first, second, direction, anchor); });
}

XSTXTSTATUS xsTXTCsidConvExt(void *first, void *second, uint32_t direction, uint32_t platform,
                             const xsTXTAnchorBlock *anchor) {
    return guarded([&]() -> Status { return csid_conv_ext(first, second, direction, platform, anchor); });
}

}  // extern "C"
