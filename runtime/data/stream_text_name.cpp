// Character-set names of text formats, for callers that show or read
// formats by name.
#include <cstring>

#include "common/codes.h"
#include "data/charset_names.h"
#include "data/value_text.h"
#include "gwapi.h"

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWStreamGetTextName(uint32_t format, GWSTREAM *stream) {
    if (format == 0) return GWE_TEXT_FORMAT;
    if (!stream) return GWE_INVALID_STREAM;
    const char *name = charset_name(format);
    if (!name) {
        // An unknown format also drops the stream's old buffer, so no earlier name lingers; format
        // 0 returns before this and leaves the stream untouched.
        GWStreamFreeBuffer(stream);
        return GWE_TEXT_FORMAT;
    }
    return GWStreamSet(stream, GWSTREAMFMT_NATIVE, name, static_cast<uint32_t>(std::strlen(name)));
}

GWAPI GWSTATUS GWStreamGetTextFormat(const GWSTREAM *stream, uint32_t *format) {
    // Cleared before the other checks, so each failure below leaves 0. A null format is allowed:
    // the call then only tests whether the stream's text names a known character set.
    if (format) *format = 0;
    if (!stream) return GWE_TEXT_FORMAT;
    StreamText text;
    const GWSTATUS rc = text.read(stream, GWSTREAMFMT_NATIVE);
    if (rc != GW_OK) return rc;
    const uint32_t found = charset_format(text.view());
    if (found == 0) return GWE_TEXT_FORMAT;
    if (format) *format = found;
    return GW_OK;
}

}  // extern "C"
