// Building streams from pieces of others and taking them apart: append,
// merge, extract, fetch and trim.  Positions are 1-based byte offsets.
//
// A destination may be one of its sources (or a view of one): bytes that
// live in the destination's own block are kept aside before it is resized,
// except the leading bytes of a destination that is the first stream
// itself, which resizing keeps in place.
#include <algorithm>
#include <cstring>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/stream.h"
#include "data/stream_convert.h"

using namespace gw;

namespace {

// Destination = first, with `length` bytes at `data` inserted before byte
// offset `at` of first, each part as far as the sized destination allows.
// The destination takes first's format.
GWSTATUS splice(GWSTREAM *d, const GWSTREAM *first, uint32_t at, const char *data,
                uint32_t length) {
    const char *head = stream_data(first);
    const uint32_t firstLength = stream_data_length(first);
    const uint32_t format = first->format;
    uint32_t total;
    GWSTATUS rc = stream_fit(d, uint64_t(firstLength) + length, &total);
    if (rc != GW_OK) return rc;

    const bool inPlace = d == first && stream_owns_buffer(d) && total >= firstLength;
    ScratchCopy keptFirst, keptData;
    if (!inPlace && firstLength && stream_holds(d, head) && !(head = keptFirst.keep(head, firstLength)))
        return GWE_MEMORY;
    if (length && stream_holds(d, data) && !(data = keptData.keep(data, length))) return GWE_MEMORY;

    rc = stream_size(d, total);
    if (rc != GW_OK) return rc;
    char *out = d->buffer;
    const uint32_t before = std::min(at, total);
    const uint32_t inserted = std::min(length, total - before);
    const uint32_t after = std::min(firstLength - at, total - before - inserted);
    if (inPlace) {
        std::memmove(out + before + inserted, out + at, after);
    } else {
        std::memcpy(out, head, before);
        std::memcpy(out + before + inserted, head + at, after);
    }
    std::memcpy(out + before, data, inserted);
    d->format = format;
    return GW_OK;
}

// The second operand of append and merge in the first one's format.
GWSTATUS second_in_first_format(const GWSTREAM *first, const GWSTREAM *second,
                                ScopedStream &converted, const GWSTREAM **result) {
    *result = second;
    if (second->format == first->format) return GW_OK;
    GWSTATUS rc = stream_convert(&converted.s, second, first->format,
                                 GWCONVF_SHARE | GWCONVF_KEEPDEST);
    if (rc == GW_OK) *result = &converted.s;
    return rc;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWStreamAppend(GWSTREAM *destination, const GWSTREAM *first,
                              const GWSTREAM *second) {
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!destination || !first || !second) return GWE_INVALID_STREAM;
    ScopedStream converted;
    const GWSTREAM *tail;
    rc = second_in_first_format(first, second, converted, &tail);
    if (rc != GW_OK) return rc;
    const uint32_t firstLength = stream_data_length(first);
    if (firstLength == 0 && stream_data_length(tail) == 0) {
        GWStreamFreeBuffer(destination);
        return GW_OK;
    }
    return splice(destination, first, firstLength, stream_data(tail), stream_data_length(tail));
}

GWAPI GWSTATUS GWStreamMerge(GWSTREAM *destination, const GWSTREAM *first, uint32_t position,
                             const GWSTREAM *second) {
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!destination || !first || !second) return GWE_INVALID_STREAM;
    if (position == 0) return GWE_ZERO_OFFSET;
    ScopedStream converted;
    const GWSTREAM *inserted;
    rc = second_in_first_format(first, second, converted, &inserted);
    if (rc != GW_OK) return rc;
    const uint32_t firstLength = stream_data_length(first);
    if (firstLength == 0 && stream_data_length(inserted) == 0) {
        GWStreamFreeBuffer(destination);
        return GW_OK;
    }
    if (position - 1 > firstLength) {
        GWStreamFreeBuffer(destination);
        return GWE_OVERFLOW;
    }
    return splice(destination, first, position - 1, stream_data(inserted),
                  stream_data_length(inserted));
}

GWAPI GWSTATUS GWStreamExtract(GWSTREAM *destination, const GWSTREAM *source,
                               uint32_t position, uint32_t count) {
    if (!destination || !source) return GWE_INVALID_STREAM;
    if (position == 0) return GWE_ZERO_OFFSET;
    const uint32_t start = position - 1;
    const uint32_t length = stream_data_length(source);
    if (count == 0 || start > length) {
        GWStreamFreeBuffer(destination);
        return GW_OK;
    }
    return stream_assign(destination, source->format, stream_data(source) + start,
                         std::min(count, length - start));
}

GWAPI GWSTATUS GWStreamFetch(const GWSTREAM *stream, uint32_t position, uint32_t count,
                             char *text, uint32_t *fetched) {
    if (fetched) *fetched = 0;
    if (!text) return GWE_NULL_BUFFER;
    text[0] = 0;
    if (!stream) return GWE_INVALID_STREAM;
    if (position == 0) return GWE_ZERO_OFFSET;
    const uint32_t start = position - 1;
    const uint32_t length = stream_data_length(stream);
    const uint32_t n = start < length ? std::min(count, length - start) : 0;
    if (n) std::memcpy(text, stream->buffer + start, n);
    text[n] = 0;
    if (fetched) *fetched = n;
    return GW_OK;
}

GWAPI GWSTATUS GWStreamTrim(GWSTREAM *stream) {
    if (!stream) return GWE_INVALID_STREAM;
    if (format_is_binary(stream->format) || stream_data_length(stream) == 0 ||
        (stream->flags & GWSTREAMF_KEEPBLANKS))
        return GW_OK;
    const char *p = stream->buffer;
    uint32_t length = stream->length;
    if (stream->format == GWSTREAMFMT_UNICODE) {
        // Whole code units only; one always stays.
        if (length % 2 == 0)
            while (length > 2 && p[length - 2] == ' ' && p[length - 1] == 0) length -= 2;
    } else {
        while (length > 0 && p[length - 1] == ' ') --length;
    }
    return length == stream->length ? GW_OK : stream_realloc(stream, length);
}

}  // extern "C"
