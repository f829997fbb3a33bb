// Text lists: counting, fetching, inserting and removing entries.  A text
// stream (any non-binary format) reads as a list of one entry.
#include <cstring>
#include <string>

#include "common/codes.h"
#include "data/list_layout.h"
#include "data/stream.h"
#include "data/stream_convert.h"
#include "data/value_text.h"
#include "plat/guard.h"

using namespace gw;

namespace {

bool is_text_stream(const GWSTREAM *s) { return s && !format_is_binary(s->format); }

}  // namespace

extern "C" {

GWAPI uint32_t GWTextListGetCount(const GWSTREAM *list) {
    if (is_text_stream(list)) return stream_data_length(list) ? 1 : 0;
    TextListView v;
    return text_list_of(list, &v) ? v.count : 0;
}

GWAPI uint32_t GWTextListGetLength(const GWSTREAM *list, uint32_t index) {
    if (is_text_stream(list)) {
        const uint32_t length = stream_data_length(list);
        return index == 0 ? length + 4 : (index == 1 ? length : 0);
    }
    TextListView v;
    if (!text_list_of(list, &v) || stream_data_length(list) < kTextListHeader) return 0;
    if (index == 0) return v.size;
    return index <= v.count ? v.entry_length(index - 1) : 0;
}

GWAPI GWSTATUS GWTextListFetch(const GWSTREAM *list, uint32_t index, uint32_t format,
                               GWSTREAM *text, char **buffer, uint32_t *length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!list) return GWE_INVALID_TEXTLIST;
    if (!text) return GWE_INVALID_STREAM;
    if (index == 0) return GWE_ZERO_INDEX;
    if (format == 0) format = GWSTREAMFMT_VMBCS;
    return guarded(GWE_MEMORY, [&] {
        GWSTATUS rc;
        if (is_text_stream(list)) {
            if (index != 1) return GWE_NO_ELEMENT;
            rc = stream_convert(text, list, format, GWCONVF_KEEPDEST);
        } else {
            TextListView v;
            if (!text_list_of(list, &v)) return GWE_INVALID_TEXTLIST;
            if (index > v.count) return GWE_NO_ELEMENT;
            ScopedStream entry;
            bytes_view(entry, GWSTREAMFMT_VMBCS, v.data + v.entry_offset(index - 1),
                       v.entry_length(index - 1));
            rc = stream_convert(text, &entry.s, format, GWCONVF_KEEPDEST);
        }
        if (rc != GW_OK) return rc;
        if (buffer) *buffer = const_cast<char *>(stream_data(text));
        if (length) *length = text->length;
        return GW_OK;
    });
}

GWAPI GWSTATUS GWTextListInsert(GWSTREAM *list, uint32_t index, const GWSTREAM *text) {
    if (!list) return GWE_INVALID_TEXTLIST;
    if (index == 0) return GWE_NO_ELEMENT;
    if (!text) return GWE_INVALID_STREAM;
    if (list->format != GWSTREAMFMT_TEXTLIST) return GWE_INVALID_TEXTLIST;
    return guarded(GWE_MEMORY, [&] {
        if (stream_data_length(list) < kTextListHeader)
            return stream_convert(list, text, GWSTREAMFMT_TEXTLIST,
                                  GWCONVF_KEEPDEST | GWCONVF_FORCE);
        TextListView v;
        if (!text_list_of(list, &v)) return GWE_INVALID_TEXTLIST;
        if (index > v.count + 1) return GWE_NO_ELEMENT;
        // The entry's bytes are copied out: the text may be the list itself.
        StreamText vmbcs;
        GWSTATUS rc = vmbcs.read(text, GWSTREAMFMT_VMBCS);
        if (rc != GW_OK) return rc;
        const std::string entry(vmbcs.view());
        const uint64_t newSize = uint64_t(v.size) + 2 + entry.size();
        if (newSize > kListMaxSize || v.count + 1 > 0xFFFFu) return GWE_OVERFLOW;

        const uint32_t oldSize = v.size;
        const uint32_t count = v.count;
        const uint32_t at = v.entry_offset(index - 1);  // before the new length word
        const uint32_t slot = kTextListHeader + 2 * (index - 1);
        rc = stream_realloc(list, static_cast<uint32_t>(newSize));
        if (rc != GW_OK) return rc;
        char *p = list->buffer;
        const uint32_t n = static_cast<uint32_t>(entry.size());
        // Entries after the insertion point move by the new length word and
        // the new entry; those before it and the lengths after the slot by
        // the length word only.
        std::memmove(p + at + 2 + n, p + at, oldSize - at);
        std::memmove(p + slot + 2, p + slot, at - slot);
        store_u16(p + slot, static_cast<uint16_t>(n));
        if (n) std::memcpy(p + at + 2, entry.data(), n);
        store_u16(p, static_cast<uint16_t>(count + 1));
        return GW_OK;
    });
}

GWAPI GWSTATUS GWTextListRemove(GWSTREAM *list, uint32_t index) {
    if (!list) return GWE_INVALID_TEXTLIST;
    if (index == 0) return GWE_NO_ELEMENT;
    TextListView v;
    if (!text_list_of(list, &v)) return GWE_INVALID_TEXTLIST;
    if (index > v.count) return GWE_NO_ELEMENT;
    if (list->flags & kStreamBorrowed) return GWE_OVERFLOW;  // not ours to change

    const uint32_t oldSize = v.size;
    const uint32_t n = v.entry_length(index - 1);
    const uint32_t at = v.entry_offset(index - 1);
    const uint32_t slot = kTextListHeader + 2 * (index - 1);
    const uint32_t count = v.count;
    char *p = list->buffer;
    // Lengths after the slot and the entries before the removed one move
    // back by one length word; the entries after it by the word and the entry.
    std::memmove(p + slot, p + slot + 2, at - slot - 2);
    std::memmove(p + at - 2, p + at + n, oldSize - at - n);
    store_u16(p, static_cast<uint16_t>(count - 1));
    return stream_realloc(list, oldSize - 2 - n);
}

}  // extern "C"
