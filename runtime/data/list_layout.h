// Byte layouts of the value lists inside a stream's buffer, and the checks
// that decide whether a stream holds a well-formed list.
//
//   text list:            u16 n | n x u16 entry length | the entries' bytes
//   number/datetime list: u16 v | u16 r | v x 8 values | r x 16 (lower, upper)
//
// Everything is little-endian and unaligned: elements are read and written
// with memcpy only.  A list never exceeds kListMaxSize bytes.  Headers come
// from clients, so no count is trusted: a list is well formed only when the
// stream holds at least the bytes its header implies.
#pragma once

#include <cstdint>
#include <cstring>

#include "data/stream.h"
#include "gwapi.h"

namespace gw {

constexpr uint32_t kListMaxSize = 65535;
constexpr uint32_t kTextListHeader = 2;
constexpr uint32_t kValueListHeader = 4;
constexpr uint32_t kElementSize = 8;  // a double or a GWDATETIME

static_assert(sizeof(GWFLOAT) == kElementSize && sizeof(GWDATETIME) == kElementSize,
              "list elements are 8 bytes");

inline uint16_t load_u16(const char *p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline uint32_t load_u32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store_u16(char *p, uint16_t v) { std::memcpy(p, &v, sizeof v); }

// A well-formed text list seen in place.  The views stay valid while the
// stream is unchanged.
struct TextListView {
    const char *data = nullptr;  // the header
    uint32_t count = 0;
    uint32_t size = 0;  // 2 + 2n + sum of the lengths

    uint32_t entry_length(uint32_t i) const { return load_u16(data + 2 + 2 * i); }
    // Offset of entry i (0-based) from the start of the list.
    uint32_t entry_offset(uint32_t i) const {
        uint32_t at = kTextListHeader + 2 * count;
        for (uint32_t k = 0; k < i; ++k) at += entry_length(k);
        return at;
    }
};

// True when `length` bytes at `data` hold a complete text list; an empty
// run of bytes is the empty list.
inline bool text_list_view(const char *data, uint32_t length, TextListView *view) {
    *view = TextListView{};
    if (length == 0) return true;
    if (length < kTextListHeader) return false;
    const uint32_t n = load_u16(data);
    uint64_t size = kTextListHeader + 2ull * n;
    if (size > length) return false;
    for (uint32_t i = 0; i < n; ++i) size += load_u16(data + 2 + 2 * i);
    if (size > length) return false;
    *view = TextListView{data, n, static_cast<uint32_t>(size)};
    return true;
}

// A well-formed number or datetime list seen in place.
struct ValueListView {
    const char *data = nullptr;
    uint32_t values = 0;
    uint32_t ranges = 0;

    uint32_t size() const { return kValueListHeader + kElementSize * (values + 2 * ranges); }
    uint32_t elements() const { return values + 2 * ranges; }
    // Element i in stored order: the values, then lower and upper of each range.
    const char *element(uint32_t i) const { return data + kValueListHeader + kElementSize * i; }
};

inline bool value_list_view(const char *data, uint32_t length, ValueListView *view) {
    *view = ValueListView{};
    if (length == 0) return true;
    if (length < kValueListHeader) return false;
    ValueListView v{data, load_u16(data), load_u16(data + 2)};
    if (v.size() > length) return false;
    *view = v;
    return true;
}

inline bool text_list_of(const GWSTREAM *s, TextListView *view) {
    return s && s->format == GWSTREAMFMT_TEXTLIST &&
           text_list_view(stream_data(s), stream_data_length(s), view);
}

inline bool value_list_of(const GWSTREAM *s, uint32_t format, ValueListView *view) {
    return s && s->format == format && value_list_view(stream_data(s), stream_data_length(s), view);
}

// Makes `view` a read-only stream of `length` bytes at `data` in the
// given text format, for handing a list entry or token to the stream
// operations without a copy.
inline void bytes_view(ScopedStream &view, uint32_t format, const char *data, uint32_t length) {
    stream_borrow(&view.s, data, length);
    view.s.format = format;
}

// The status naming a malformed or missing list of the given list format.
GWSTATUS list_invalid_status(uint32_t format);

}  // namespace gw
