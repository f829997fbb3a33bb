/*
 * Converts passwords between clear text and the marked form, and erases streams that held either.
 * Protecting writes the marker and format word ahead of the scrambled bytes; revealing demands
 * that marker, then undoes the scrambling and restores the format. Both size the output first,
 * then fill its buffer directly.
 */
#include "core/password.h"

#include <cstring>

#include "common/codes.h"
#include "data/stream.h"

namespace gw {
namespace {

// Its own inverse: 0x41 becomes 0x14 and back, so both directions share it.
inline uint8_t swap_halves(uint8_t b) { return static_cast<uint8_t>((b << 4) | (b >> 4)); }

}  // namespace

bool password_is_protected(const char *data, uint32_t length) {
    return data && length >= kPasswordHeader &&
           std::memcmp(data, kPasswordMarker, sizeof kPasswordMarker) == 0;
}

GWSTATUS password_protect(const GWSTREAM *clear, GWSTREAM *out) {
    const uint32_t length = clear ? stream_data_length(clear) : 0;
    const char *data = clear ? stream_data(clear) : stream_empty_value();
    if (password_is_protected(data, length))
        return stream_assign(out, GWSTREAMFMT_BLOB, data, length);
    // Keeps header plus length from wrapping round to a small buffer size.
    if (length > UINT32_MAX - kPasswordHeader) return GWE_MEMORY;
    GWSTATUS rc = stream_assign(out, GWSTREAMFMT_BLOB, nullptr, 0);
    if (rc == GW_OK) rc = stream_size(out, kPasswordHeader + length);
    if (rc != GW_OK) return rc;
    uint8_t *p = reinterpret_cast<uint8_t *>(out->buffer);
    std::memcpy(p, kPasswordMarker, sizeof kPasswordMarker);
    const uint32_t format = clear ? clear->format : 0;
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(format >> (8 * i));
    for (uint32_t i = 0; i < length; ++i)
        p[kPasswordHeader + i] = swap_halves(static_cast<uint8_t>(data[i])) ^ kPasswordMask;
    return GW_OK;
}

GWSTATUS password_reveal(const GWSTREAM *value, GWSTREAM *out) {
    // Also guarantees at least eight bytes, so the length subtraction below cannot wrap.
    if (!password_is_protected(value)) return GWE_BAD_PROPERTY_VALUE;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(value->buffer);
    uint32_t format = 0;
    for (int i = 0; i < 4; ++i) format |= static_cast<uint32_t>(p[4 + i]) << (8 * i);
    const uint32_t length = value->length - kPasswordHeader;
    // A null clear stream is recorded as format 0, which comes back as native.
    GWSTATUS rc = stream_assign(out, format ? format : GWSTREAMFMT_NATIVE, nullptr, 0);
    if (rc == GW_OK) rc = stream_size(out, length);
    if (rc != GW_OK) return rc;
    uint8_t *q = reinterpret_cast<uint8_t *>(out->buffer);
    // Mask first, then swap, the reverse of protecting: 0xB1 gives 0x14, then 0x41.
    for (uint32_t i = 0; i < length; ++i)
        q[i] = swap_halves(static_cast<uint8_t>(p[kPasswordHeader + i] ^ kPasswordMask));
    return GW_OK;
}

void password_wipe(GWSTREAM *s) {
    if (!s) return;
    // A buffer the stream does not own is not overwritten, since its owner may still need it.
    if (stream_owns_buffer(s) && s->length) {
        // volatile so the compiler keeps the stores to memory about to be freed
        volatile char *p = s->buffer;
        for (uint32_t i = 0; i < s->length; ++i) p[i] = 0;
    }
    GWStreamFreeBuffer(s);
}

}  // namespace gw
