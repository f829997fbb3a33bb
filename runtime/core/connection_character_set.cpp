// CharacterSet names a connector's TextFormat.  The names are those of the
// character-set name table of text translation; until that table is part
// of the runtime, the formats the runtime itself works in are named here.
#include <cstring>
#include <iterator>
#include <string_view>

#include "common/codes.h"
#include "core/connection_properties.h"
#include "data/stream.h"
#include "plat/ascii.h"

namespace gw {
namespace {

struct FormatName {
    const char *name;
    uint32_t format;
};

constexpr FormatName kFormatNames[] = {
    {"NATIVE", GWSTREAMFMT_NATIVE},
    {"ASCII", 31},
    {"UNICODE", GWSTREAMFMT_UNICODE},
    {"VMBCS", GWSTREAMFMT_VMBCS},
};

}  // namespace

GWSTATUS character_set_name(uint32_t format, GWSTREAM *name) {
    for (const FormatName &n : kFormatNames)
        if (n.format == format)
            return GWStreamSet(name, GWSTREAMFMT_NATIVE, n.name,
                               static_cast<uint32_t>(std::strlen(n.name)));
    GWStreamFreeBuffer(name);
    return GWE_BAD_TEXT_FORMAT;
}

GWSTATUS character_set_format(const GWSTREAM *name, uint32_t *format) {
    *format = 0;
    ScopedStream text;
    GWSTATUS rc = GWStreamConvert(&text.s, name, GWCONVF_KEEPDEST, GWSTREAMFMT_NATIVE, nullptr,
                                  nullptr);
    if (rc != GW_OK) return rc;
    const std::string_view view(stream_data(&text.s), stream_data_length(&text.s));
    for (const FormatName &n : kFormatNames) {
        if (ascii_equal_nocase(view, n.name)) {
            *format = n.format;
            return GW_OK;
        }
    }
    return GWE_BAD_TEXT_FORMAT;
}

}  // namespace gw
