// Format resolution and the conversion engine.
//
// Text goes between character sets through the translation service
// (data/translate.h); lists and composites go to and from text through the
// list layer (data/list_text.h).  Conversions between two binary formats,
// and between binary and text, pass through VMBCS text.
#include "data/stream_convert.h"

#include <algorithm>
#include <cstring>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/list_text.h"
#include "data/stream.h"
#include "data/translate.h"

namespace gw {
namespace {

constexpr uint32_t kShareKeep = GWCONVF_SHARE | GWCONVF_KEEPDEST;

// The destination receives `length` bytes unchanged: as a view of them
// (cut silently to its maximum length) or as a copy by the sizing rule.
GWSTATUS take_bytes(GWSTREAM *d, const char *data, uint32_t length, uint32_t options) {
    if (options & GWCONVF_SHARE) {
        if (d->maxLength && length > d->maxLength) length = d->maxLength;
        stream_borrow(d, data, length);
        return GW_OK;
    }
    GWSTATUS rc = stream_size(d, length);
    if (rc == GW_OK && d->length) std::memcpy(d->buffer, data, d->length);
    return rc;
}

// Text to text in another character set.  With a maximum length the
// service writes straight into the destination's buffer.
GWSTATUS convert_text(GWSTREAM *d, const char *data, uint32_t length, uint32_t from,
                      uint32_t to) {
    const uint32_t max = d->maxLength;
    GWSTATUS rc = stream_size(d, max);
    if (rc != GW_OK) return rc;
    d->length = 0;
    uint32_t produced = 0;
    if (max != 0) {
        rc = text_translate(data, length, from, to, d->buffer, max, &produced, nullptr);
        if (rc == GWE_OVERFLOW && (d->flags & GWSTREAMF_TRUNCATE)) rc = GW_OK;
        if (rc != GW_OK) return rc;
        if (produced != max && !(d->flags & kStreamPreallocated)) {
            rc = stream_reserve(d, std::max(produced, kStreamSmallCapacity));
            if (rc != GW_OK) return rc;
        }
        d->length = produced;
        stream_terminate(d);
        return GW_OK;
    }
    char *out = nullptr;
    rc = text_translate(data, length, from, to, nullptr, 0, &produced, &out);
    if (rc != GW_OK) return rc;
    rc = take_bytes(d, out, produced, 0);
    text_release(out);
    return rc;
}

// Conversions involving a binary format, through VMBCS text.  `source`
// has a buffer; `resolved` and `target` are the resolved formats, `format`
// the target as requested.
GWSTATUS convert_binary(GWSTREAM *d, const GWSTREAM *source, uint32_t resolved,
                        uint32_t format, uint32_t target, uint32_t options) {
    // Composites are read-only and blobs cannot be parsed: whatever the
    // intermediate text, they are no target here.
    if (format_is_binary(target) && !format_is_list(target)) return GWE_INVALID_CONVERSION;
    const int level = translation_level();
    const uint32_t force = options & GWCONVF_FORCE;
    ScopedStream rendered;
    const GWSTREAM *text = source;  // level 0 text: the bytes themselves
    if (source->format != GWSTREAMFMT_VMBCS &&
        (format_is_binary(resolved) || resolved == GWSTREAMFMT_UNICODE || level != 0 || force)) {
        if (resolved == GWSTREAMFMT_BLOB) return GWE_INVALID_CONVERSION;
        GWSTATUS rc = format_is_binary(resolved)
                          ? list_render_text(source, &rendered.s)
                          : stream_convert(&rendered.s, source, GWSTREAMFMT_VMBCS, kShareKeep | force);
        if (rc != GW_OK) return rc;
        text = &rendered.s;
    }

    if (format_is_list(target))
        return list_parse_text(stream_data(text), stream_data_length(text), target, d);
    if (target != GWSTREAMFMT_VMBCS && (target == GWSTREAMFMT_UNICODE || level != 0 || force))
        return stream_convert(d, text, format, GWCONVF_KEEPDEST | force);
    // Already in the target's form.  An unlimited destination takes the
    // rendered buffer over; a limited one is sized, so that its maximum
    // length holds.
    if (text == &rendered.s && d->maxLength == 0 && !(rendered.s.flags & kStreamBorrowed)) {
        stream_take(d, &rendered.s);
        return GW_OK;
    }
    return take_bytes(d, stream_data(text), stream_data_length(text), 0);
}

void leave_failed(GWSTREAM *d, uint32_t options) {
    GWStreamFreeBuffer(d);
    if (options & GWCONVF_KEEPDEST)
        d->buffer = nullptr;
    else
        std::memset(d, 0, sizeof *d);
}

// The engine proper; `d` neither is the source nor holds its bytes.
GWSTATUS convert_into(GWSTREAM *d, const GWSTREAM *source, uint32_t format, uint32_t options) {
    GWSTREAM src = *source;  // a view: a missing buffer reads as the empty value
    if (!src.buffer) {
        src.buffer = stream_empty_value();
        src.length = 0;
    }
    d->format = format;
    const uint32_t from = format_resolve(src.format, options);
    const uint32_t to = format_resolve(format, options);
    if (!(options & GWCONVF_KEEPDEST)) {
        GWStreamFreeBuffer(d);
        d->maxLength = src.maxLength;
        d->flags = src.flags & kStreamPublicMask;
    }

    GWSTATUS rc;
    if (src.length == 0 && (!format_is_binary(to) || to == GWSTREAMFMT_BLOB))
        rc = take_bytes(d, src.buffer, 0, options);
    else if (from == to || from == GWSTREAMFMT_BLOB || to == GWSTREAMFMT_BLOB)
        rc = take_bytes(d, src.buffer, src.length, options);
    else if (format_is_binary(from) || format_is_binary(to))
        rc = convert_binary(d, &src, from, format, to, options);
    else
        rc = convert_text(d, src.buffer, src.length, from, to);
    if (rc != GW_OK) leave_failed(d, options);
    return rc;
}

}  // namespace

uint32_t format_resolve(uint32_t format, uint32_t options) {
    if (format_is_binary(format) || format == GWSTREAMFMT_UNICODE) return format;
    if (format == GWSTREAMFMT_NATIVE) return native_format();
    if (!(options & GWCONVF_FORCE)) {
        const int level = translation_level();
        if (level == 0 || (level == 1 && format != GWSTREAMFMT_VMBCS)) return native_format();
    }
    return format;
}

GWSTATUS stream_convert(GWSTREAM *d, const GWSTREAM *source, uint32_t format, uint32_t options) {
    if (d != source && !stream_holds(d, source->buffer))
        return convert_into(d, source, format, options);
    // The result is built beside the destination, whose buffer holds the
    // source's bytes until then; it cannot be a view of them.
    GWSTREAM result{};
    result.maxLength = d->maxLength;
    result.flags = d->flags & kStreamPublicMask;
    result.format = d->format;
    GWSTATUS rc = convert_into(&result, source, format, options & ~GWCONVF_SHARE);
    GWStreamFreeBuffer(d);
    *d = result;
    return rc;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWStreamConvert(GWSTREAM *destination, const GWSTREAM *source, uint32_t options,
                               uint32_t format, char **buffer, uint32_t *length) {
    if (buffer) *buffer = nullptr;
    if (length) *length = 0;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!destination) return GWE_INVALID_STREAM;
    if (destination != source && !(source && stream_holds(destination, source->buffer))) {
        GWStreamFreeBuffer(destination);
        destination->buffer = nullptr;
    }
    if (!source) {
        if (buffer) *buffer = stream_empty_value();
        return GW_OK;
    }
    rc = stream_convert(destination, source, format ? format : source->format, options);
    if (rc != GW_OK) return rc;
    if (buffer) *buffer = const_cast<char *>(stream_data(destination));
    if (length) *length = destination->length;
    return GW_OK;
}

GWAPI GWSTATUS GWStreamSetFormat(GWSTREAM *stream, uint32_t format) {
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    if (!stream) return GWE_INVALID_STREAM;
    if (format == stream->format) return GW_OK;
    if (format == 0) return GWE_NO_FORMAT;
    GWSTREAM converted{};
    converted.maxLength = stream->maxLength;
    converted.flags = stream->flags & kStreamPublicMask;
    rc = convert_into(&converted, stream, format, GWCONVF_SHARE);
    if (rc != GW_OK) return rc;
    if (converted.buffer != stream->buffer) {
        stream_take(stream, &converted);
    } else {
        // Nothing changed: the stream keeps its buffer and its ownership.
        stream->length = converted.length;
    }
    stream->format = format;
    return GW_OK;
}

}  // extern "C"
