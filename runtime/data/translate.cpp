// Translation into VMBCS.  The character services are not bound yet, so
// text passes unchanged; the signatures already carry the status a real
// translation can answer.
#include "data/translate.h"

namespace gw {

GWSTATUS text_append_vmbcs(const GWSTREAM *source, std::string &out) {
    if (!source || source->length == 0 || !source->buffer) return 0;
    out.append(source->buffer, source->length);
    return 0;
}

GWSTATUS text_append_vmbcs_forced(uint32_t, std::string_view text, std::string &out) {
    out.append(text);
    return 0;
}

}  // namespace gw
