// Text forms and comparison of value lists: not available until the list
// layer exists (see list_text.h).
#include "data/list_text.h"

#include "common/codes.h"

namespace gw {

GWSTATUS list_render_text(const GWSTREAM *, GWSTREAM *) { return GWE_UNAVAILABLE; }

GWSTATUS list_parse_text(const char *, uint32_t, uint32_t, GWSTREAM *) {
    return GWE_UNAVAILABLE;
}

GWSTATUS list_compare(const GWSTREAM *, const GWSTREAM *, int *result) {
    *result = 0;
    return GWE_UNAVAILABLE;
}

}  // namespace gw
