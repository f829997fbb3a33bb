// Stream buffers handed to callers: flags that change the capacity class,
// buffers the caller fills or resizes in place, and the record's words.
#include <algorithm>
#include <cstring>

#include "common/codes.h"
#include "data/stream.h"

namespace gw {

// Gives callers direct use of a stream's block while keeping length, capacity and ownership bits
// in step. Allocation sets the length by the sizing rule; reallocation changes it and keeps the
// data that fits. Switching the fixed flag moves an owned block between its full maximum length
// and a capacity that follows the data. Buffer pointers obtained earlier may be stale after any of
// these.
GWSTATUS stream_realloc(GWSTREAM *s, uint32_t length) {
    if ((s->flags & kStreamBorrowed) || (s->maxLength != 0 && length > s->maxLength))
        return GWE_OVERFLOW;
    if (s->flags & kStreamPreallocated) {
        s->length = length;
    } else if (s->length == 0 || !stream_owns_buffer(s)) {
        // Nothing to keep: a fresh buffer by the capacity rule.
        return stream_size(s, length);
    } else {
        // Shrinking stops at the small block: cutting 40 bytes to 4 reserves 10 and sets the
        // length to 4.
        GWSTATUS rc = stream_reserve(s, std::max(length, kStreamSmallCapacity));
        if (rc != GW_OK) return rc;
        s->length = length;
    }
    stream_terminate(s);
    return GW_OK;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWStreamSetFlags(GWSTREAM *stream, uint32_t flags) {
    if (!stream) return GWE_INVALID_STREAM;
    if ((flags & GWSTREAMF_FIXED) && stream->maxLength == 0) return GWE_FIXED_ZERO;
    // The block is rebuilt only when the fixed bit really changes and the stream owns one;
    // otherwise just the flag word changes.
    if (((flags ^ stream->flags) & GWSTREAMF_FIXED) && stream_owns_buffer(stream)) {
        if (flags & GWSTREAMF_FIXED) {
            // The whole fixed length at once; data beyond it cannot stay.
            stream->length = std::min(stream->length, stream->maxLength);
            if (stream_reserve(stream, stream->maxLength) != GW_OK) return GWE_MEMORY;
            stream->flags |= kStreamPreallocated;
        } else {
            if (stream_reserve(stream, std::max(stream->length, kStreamSmallCapacity)) != GW_OK)
                return GWE_MEMORY;
            stream->flags &= ~kStreamPreallocated;
        }
        stream_terminate(stream);
    }
    // Ownership bits come from the stream and the rest from the caller, so a caller cannot mark a
    // buffer borrowed or preallocated.
    stream->flags = (stream->flags & kStreamInternalMask) | (flags & kStreamPublicMask);
    return GW_OK;
}

GWAPI GWSTATUS GWStreamAllocBuffer(GWSTREAM *stream, uint32_t format, uint32_t length,
                                   char **buffer, uint32_t *grantedLength) {
    if (buffer) *buffer = nullptr;
    if (grantedLength) *grantedLength = 0;
    if (!stream) return GWE_INVALID_STREAM;
    if (format == 0) return GWE_NO_FORMAT;
    GWSTATUS rc = stream_size(stream, length);
    if (rc != GW_OK) return rc;
    stream->format = format;
    if (buffer) *buffer = stream->buffer;
    // May be less than requested: with GWSTREAMF_TRUNCATE and a maximum of 20, asking for 50
    // grants 20.
    if (grantedLength) *grantedLength = stream->length;
    return GW_OK;
}

GWAPI GWSTATUS GWStreamReallocBuffer(GWSTREAM *stream, uint32_t length, char **buffer) {
    if (buffer) *buffer = nullptr;
    if (!stream) return GWE_INVALID_STREAM;
    GWSTATUS rc = stream_realloc(stream, length);
    // Set on failure too: GWE_OVERFLOW leaves the old buffer in place, while a failed reserve
    // leaves null.
    if (buffer) *buffer = stream->buffer;
    return rc;
}

GWAPI GWSTATUS GWStreamGetInfo(const GWSTREAM *stream, uint32_t *maxLength, uint32_t *flags,
                               uint32_t *format, char **buffer, uint32_t *length) {
    if (maxLength) *maxLength = 0;
    if (flags) *flags = 0;
    if (format) *format = 0;
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    if (!stream) return GWE_INVALID_STREAM;
    if (maxLength) *maxLength = stream->maxLength;
    if (flags) *flags = stream->flags & kStreamPublicMask;
    if (format) *format = stream->format;
    if (buffer) *buffer = const_cast<char *>(stream_data(stream));
    if (length) *length = stream->length;
    return GW_OK;
}

}  // extern "C"
