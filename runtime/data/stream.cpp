// Stream records: ownership, the sizing rule and the basic operations.
//
// An owned buffer is one block: 4 reserved bytes, the capacity, and 4 spare
// bytes, so that four zero bytes always fit after the data whatever the
// character width.  The record points at the first data byte.
#include "data/stream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/codes.h"

namespace gw {
namespace {

constexpr size_t kHeader = 4;
constexpr size_t kTrailer = 4;

// Zero block shared by all empty streams; never written.
alignas(8) char g_empty[16] = {};

bool has_block(const GWSTREAM *s) {
    return s->buffer && s->buffer != g_empty && !(s->flags & kStreamBorrowed);
}

char *block_alloc(uint32_t capacity) {
    char *block = static_cast<char *>(std::malloc(kHeader + size_t(capacity) + kTrailer));
    return block ? block + kHeader : nullptr;
}

char *block_realloc(char *data, uint32_t capacity) {
    char *block = static_cast<char *>(
        std::realloc(data - kHeader, kHeader + size_t(capacity) + kTrailer));
    return block ? block + kHeader : nullptr;
}

void block_free(char *data) { std::free(data - kHeader); }

void terminate(GWSTREAM *s) {
    if (has_block(s)) std::memset(s->buffer + s->length, 0, 4);
}

uint32_t capacity_for(uint32_t length) {
    return length <= kStreamSmallCapacity ? kStreamSmallCapacity : length;
}

GWSTATUS fail_empty(GWSTREAM *s) {
    s->length = 0;
    s->buffer = nullptr;
    s->flags &= kStreamPublicMask;
    return GWE_MEMORY;
}

}  // namespace

char *stream_empty_value() { return g_empty; }

GWSTATUS stream_size(GWSTREAM *s, uint32_t length) {
    const uint32_t max = s->maxLength;
    if (max != 0 && length > max) {
        if (!(s->flags & GWSTREAMF_TRUNCATE)) return GWE_OVERFLOW;
        length = max;
    }
    if (!has_block(s)) {
        s->flags &= ~kStreamBorrowed;
        s->flags &= ~kStreamPreallocated;
        s->length = 0;
        s->buffer = g_empty;
        const bool fixed = (s->flags & GWSTREAMF_FIXED) && max != 0;
        if (fixed || (max >= 1 && max <= kStreamSmallCapacity)) {
            char *data = block_alloc(fixed ? max : kStreamSmallCapacity);
            if (!data) return fail_empty(s);
            s->buffer = data;
            s->flags |= kStreamPreallocated;
            s->length = length;
            terminate(s);
            return GW_OK;
        }
    }
    if (length == s->length) return GW_OK;
    if (s->flags & kStreamPreallocated) {
        s->length = length;
        terminate(s);
        return GW_OK;
    }
    if (length == 0) {
        if (has_block(s)) block_free(s->buffer);
        s->buffer = g_empty;
        s->length = 0;
        return GW_OK;
    }
    char *data;
    if (!has_block(s)) {
        data = block_alloc(capacity_for(length));
    } else if (capacity_for(length) != capacity_for(s->length)) {
        data = block_realloc(s->buffer, capacity_for(length));
        if (!data) block_free(s->buffer);
    } else {
        data = s->buffer;
    }
    if (!data) return fail_empty(s);
    s->buffer = data;
    s->length = length;
    terminate(s);
    return GW_OK;
}

GWSTATUS stream_assign(GWSTREAM *s, uint32_t format, const void *data, uint32_t length) {
    // The data may live in the stream's own buffer, which sizing can move.
    std::vector<char> copy;
    const char *src = static_cast<const char *>(data);
    if (length && has_block(s) && src >= s->buffer && src < s->buffer + s->length + 4) {
        copy.assign(src, src + length);
        src = copy.data();
    }
    GWSTATUS rc = stream_size(s, length);
    if (rc != GW_OK) return rc;
    if (s->length) std::memcpy(s->buffer, src, s->length);
    s->format = format;
    return GW_OK;
}

}  // namespace gw

using namespace gw;

namespace {

// Byte length of a NUL-terminated value in the given format.
uint32_t measure(uint32_t format, const void *data) {
    if (format == GWSTREAMFMT_UNICODE) {
        const uint8_t *p = static_cast<const uint8_t *>(data);
        uint32_t n = 0;
        while (p[n] || p[n + 1]) n += 2;
        return n;
    }
    return static_cast<uint32_t>(std::strlen(static_cast<const char *>(data)));
}

}  // namespace

extern "C" {

GWAPI void GWStreamClear(GWSTREAM *stream) {
    if (stream) std::memset(stream, 0, sizeof *stream);
}

GWAPI GWSTATUS GWStreamCreate(GWSTREAM *stream, uint32_t maxLength, uint32_t flags,
                              uint32_t format) {
    if (!stream) return GWE_INVALID_STREAM;
    if ((flags & GWSTREAMF_FIXED) && maxLength == 0) return GWE_FIXED_ZERO;
    std::memset(stream, 0, sizeof *stream);
    stream->maxLength = maxLength;
    stream->flags = flags & kStreamPublicMask;
    stream->format = format;
    return stream_size(stream, 0);
}

GWAPI void GWStreamFreeBuffer(GWSTREAM *stream) {
    if (!stream) return;
    if (has_block(stream)) block_free(stream->buffer);
    stream->buffer = g_empty;
    stream->length = 0;
    stream->flags &= kStreamPublicMask;
}

GWAPI GWSTATUS GWStreamSet(GWSTREAM *stream, uint32_t format, const void *data,
                           uint32_t length) {
    if (!stream) return GWE_INVALID_STREAM;
    if (format == 0) return GWE_NO_FORMAT;
    if (length == 0xFFFFFFFFu) {
        if (!data) return GWE_NULL_BUFFER;
        length = measure(format, data);
    }
    if (length != 0 && !data) return GWE_NULL_BUFFER;
    return stream_assign(stream, format, data, length);
}

GWAPI GWSTATUS GWStreamCopy(GWSTREAM *destination, const GWSTREAM *source) {
    if (!destination) return GWE_INVALID_STREAM;
    if (destination == source) return GW_OK;
    GWStreamFreeBuffer(destination);
    std::memset(destination, 0, sizeof *destination);
    if (!source) return GW_OK;
    destination->maxLength = source->maxLength;
    destination->flags = source->flags & kStreamPublicMask;
    destination->format = source->format;
    GWSTATUS rc = stream_size(destination, source->length);
    if (rc == GW_OK && destination->length)
        std::memcpy(destination->buffer, source->buffer, destination->length);
    return rc;
}

GWAPI void GWStreamResetFormat(GWSTREAM *stream, uint32_t format) {
    if (stream) stream->format = format;
}

GWAPI uint32_t GWStreamGetFlags(const GWSTREAM *stream) { return stream ? stream->flags : 0; }

GWAPI uint32_t GWStreamGetLength(const GWSTREAM *stream) { return stream ? stream->length : 0; }

GWAPI uint32_t GWStreamGetBuffer(const GWSTREAM *stream, uint32_t *format, char **buffer) {
    if (format) *format = stream ? stream->format : 0;
    if (buffer) *buffer = stream ? (stream->buffer ? stream->buffer : g_empty) : nullptr;
    return stream ? stream->length : 0;
}

}  // extern "C"
