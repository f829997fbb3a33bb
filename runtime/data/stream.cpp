// Stream records: ownership, the sizing rule and the basic operations.
//
// An owned buffer is one block: 4 reserved bytes, the capacity, and 4 spare
// bytes, so that four zero bytes always fit after the data whatever the
// character width.  The record points at the first data byte.
#include "data/stream.h"

#include <cstdlib>
#include <cstring>

#include "common/codes.h"
#include "data/translate.h"

namespace gw {
namespace {

// Manages stream records whose buffer is null, the shared empty block, memory borrowed from
// elsewhere, or a heap block of their own. Internal flag bits beside the public ones mark borrowed
// and preallocated buffers, and ownership is worked out from pointer and flags together. Setting,
// copying and creating all go through stream_size, which applies the length limit and picks the
// storage. A record must be zero-filled or created before the other operations, since they read
// its buffer and flags. Running out of memory while sizing leaves the record empty with a null
// buffer.
constexpr size_t kHeader = 4;
constexpr size_t kTrailer = 4;

// Zero block shared by all empty streams; never written.
alignas(8) char g_empty[16] = {};

// Returns the data address, past the reserved bytes. The sum is done in size_t so that a large
// capacity does not wrap at 32 bits where size_t is wider.
char *block_alloc(uint32_t capacity) {
    char *block = static_cast<char *>(std::malloc(kHeader + size_t(capacity) + kTrailer));
    return block ? block + kHeader : nullptr;
}

// On null the old block still exists and the caller must free it.
char *block_realloc(char *data, uint32_t capacity) {
    char *block = static_cast<char *>(
        std::realloc(data - kHeader, kHeader + size_t(capacity) + kTrailer));
    return block ? block + kHeader : nullptr;
}

// Takes only addresses from the two functions above; any other pointer would be shifted to a wrong
// block start.
void block_free(char *data) { std::free(data - kHeader); }

// Short lengths share one capacity, so changes among them need no reallocation; longer ones get
// exactly their length.
uint32_t capacity_for(uint32_t length) {
    return length <= kStreamSmallCapacity ? kStreamSmallCapacity : length;
}

// Frees nothing, so any owned block must already be released.
GWSTATUS fail_empty(GWSTREAM *s) {
    s->length = 0;
    s->buffer = nullptr;
    s->flags &= kStreamPublicMask;
    return GWE_MEMORY;
}

}  // namespace

char *stream_empty_value() { return g_empty; }

bool stream_owns_buffer(const GWSTREAM *s) {
    return s->buffer && s->buffer != g_empty && !(s->flags & kStreamBorrowed);
}

// Tells whether p would be affected by resizing. The spare bytes after the data count as part of
// the buffer.
bool stream_holds(const GWSTREAM *s, const void *p) {
    const char *c = static_cast<const char *>(p);
    return stream_owns_buffer(s) && c >= s->buffer && c < s->buffer + s->length + kTrailer;
}

// Leaves the shared block and borrowed memory unwritten.
void stream_terminate(GWSTREAM *s) {
    if (stream_owns_buffer(s)) std::memset(s->buffer + s->length, 0, kTrailer);
}

// A maxLength of 0 leaves only the 32-bit limit. With a limit of 8, a request for 10 grants 8 if
// truncation is allowed; otherwise it fails and granted is not set.
GWSTATUS stream_fit(const GWSTREAM *s, uint64_t length, uint32_t *granted) {
    const uint64_t limit = s->maxLength ? s->maxLength : UINT32_MAX;
    if (length > limit) {
        if (!(s->flags & GWSTREAMF_TRUNCATE)) return GWE_OVERFLOW;
        length = limit;
    }
    *granted = static_cast<uint32_t>(length);
    return GW_OK;
}

// Keeps an owned buffer's bytes up to the shorter length. A borrowed view is dropped without
// copying its data. A length refused by stream_fit leaves the record unchanged.
GWSTATUS stream_size(GWSTREAM *s, uint32_t length) {
    const uint32_t max = s->maxLength;
    GWSTATUS rc = stream_fit(s, length, &length);
    if (rc != GW_OK) return rc;
    if (!stream_owns_buffer(s)) {
        s->flags &= kStreamPublicMask;
        s->length = 0;
        s->buffer = g_empty;
        const bool fixed = (s->flags & GWSTREAMF_FIXED) && max != 0;
        // A fixed or small-limit stream gets its whole capacity at once. Later calls then only
        // move the length, because stream_fit has already held it to the limit.
        if (fixed || (max >= 1 && max <= kStreamSmallCapacity)) {
            char *data = block_alloc(fixed ? max : kStreamSmallCapacity);
            if (!data) return fail_empty(s);
            s->buffer = data;
            s->flags |= kStreamPreallocated;
            s->length = length;
            stream_terminate(s);
            return GW_OK;
        }
    }
    if (length == s->length) return GW_OK;
    if (s->flags & kStreamPreallocated) {
        s->length = length;
        stream_terminate(s);
        return GW_OK;
    }
    if (length == 0) {
        if (stream_owns_buffer(s)) block_free(s->buffer);
        s->buffer = g_empty;
        s->length = 0;
        return GW_OK;
    }
    char *data;
    if (!stream_owns_buffer(s)) {
        data = block_alloc(capacity_for(length));
    } else if (capacity_for(length) != capacity_for(s->length)) {
        data = block_realloc(s->buffer, capacity_for(length));
        // The failed realloc kept the old block, and fail_empty is about to forget its address.
        if (!data) block_free(s->buffer);
    } else {
        data = s->buffer;
    }
    if (!data) return fail_empty(s);
    s->buffer = data;
    s->length = length;
    stream_terminate(s);
    return GW_OK;
}

// Needs an owned buffer. The capacity is not recorded, and stream_size derives it from the length,
// so it must not be below capacity_for of the current length.
GWSTATUS stream_reserve(GWSTREAM *s, uint32_t capacity) {
    char *data = block_realloc(s->buffer, capacity);
    if (!data) {
        block_free(s->buffer);
        return fail_empty(s);
    }
    s->buffer = data;
    return GW_OK;
}

GWSTATUS stream_assign(GWSTREAM *s, uint32_t format, const void *data, uint32_t length) {
    // The data may live in the stream's own buffer, which sizing can move.
    ScratchCopy scratch;
    const char *src = static_cast<const char *>(data);
    // If the copy cannot be made, the stream is still intact.
    if (length && stream_holds(s, src) && !(src = scratch.keep(src, length))) return GWE_MEMORY;
    GWSTATUS rc = stream_size(s, length);
    if (rc != GW_OK) return rc;
    // Uses the granted length, which truncation may have made shorter than the one asked for.
    if (s->length) std::memcpy(s->buffer, src, s->length);
    s->format = format;
    return GW_OK;
}

// The memory stays the lender's and must outlive the view. It must not lie in the stream's own
// block, which is released first.
void stream_borrow(GWSTREAM *s, const char *buffer, uint32_t length) {
    GWStreamFreeBuffer(s);
    s->buffer = const_cast<char *>(buffer);
    s->length = length;
    if (buffer != g_empty) s->flags |= kStreamBorrowed;
}

// Moves the buffer together with its internal flags, while the target keeps its own limit, format
// and public flags. The source is zeroed so that the block has one owner. Moving a stream onto
// itself must stop early, or its data would be freed.
void stream_take(GWSTREAM *to, GWSTREAM *from) {
    if (to == from) return;
    GWStreamFreeBuffer(to);
    to->buffer = from->buffer;
    to->length = from->length;
    to->flags = (to->flags & kStreamPublicMask) | (from->flags & kStreamInternalMask);
    std::memset(from, 0, sizeof *from);
}

ScratchCopy::~ScratchCopy() { std::free(copy_); }

const char *ScratchCopy::keep(const char *data, uint32_t length) {
    std::free(copy_);
    // Asks for at least one byte so that null means failure, even for length 0.
    copy_ = static_cast<char *>(std::malloc(length ? length : 1));
    if (copy_) std::memcpy(copy_, data, length);
    return copy_;
}

}  // namespace gw

using namespace gw;

extern "C" {

// Releases nothing; an owned buffer has to be freed beforehand.
GWAPI void GWStreamClear(GWSTREAM *stream) {
    if (stream) std::memset(stream, 0, sizeof *stream);
}

// Overwrites the record without freeing what it held.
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
    // Ownership must be tested before the flags are cleared, or a borrowed buffer would be freed.
    // Calling again is harmless, as the shared block is not owned.
    if (stream_owns_buffer(stream)) block_free(stream->buffer);
    stream->buffer = g_empty;
    stream->length = 0;
    stream->flags &= kStreamPublicMask;
}

GWAPI GWSTATUS GWStreamSet(GWSTREAM *stream, uint32_t format, const void *data,
                           uint32_t length) {
    if (!stream) return GWE_INVALID_STREAM;
    if (format == 0) return GWE_NO_FORMAT;
    // This length asks for the data to be measured according to its format.
    if (length == 0xFFFFFFFFu) {
        if (!data) return GWE_NULL_BUFFER;
        length = text_measure(format, data);
    }
    if (length != 0 && !data) return GWE_NULL_BUFFER;
    return stream_assign(stream, format, data, length);
}

GWAPI GWSTATUS GWStreamCopy(GWSTREAM *destination, const GWSTREAM *source) {
    if (!destination) return GWE_INVALID_STREAM;
    if (destination == source) return GW_OK;
    if (!source) {
        GWStreamFreeBuffer(destination);
        std::memset(destination, 0, sizeof *destination);
        return GW_OK;
    }
    // Built beside the destination: the source may be a view of the
    // destination's own buffer, which is released only afterwards.
    GWSTREAM copy{};
    // The copy takes over the source's limit and public flags, not the destination's.
    copy.maxLength = source->maxLength;
    copy.flags = source->flags & kStreamPublicMask;
    copy.format = source->format;
    GWSTATUS rc = stream_size(&copy, stream_data_length(source));
    if (rc == GW_OK && copy.length) std::memcpy(copy.buffer, source->buffer, copy.length);
    // Done even when sizing failed, so the destination's old contents are gone in that case too.
    GWStreamFreeBuffer(destination);
    *destination = copy;
    return rc;
}

GWAPI void GWStreamResetFormat(GWSTREAM *stream, uint32_t format) {
    if (stream) stream->format = format;
}

GWAPI uint32_t GWStreamGetFlags(const GWSTREAM *stream) { return stream ? stream->flags : 0; }

GWAPI uint32_t GWStreamGetLength(const GWSTREAM *stream) { return stream ? stream->length : 0; }

GWAPI uint32_t GWStreamGetBuffer(const GWSTREAM *stream, uint32_t *format, char **buffer) {
    if (format) *format = stream ? stream->format : 0;
    // A null buffer is reported as the shared empty block, so a non-null stream yields a readable
    // address.
    if (buffer) *buffer = stream ? (stream->buffer ? stream->buffer : g_empty) : nullptr;
    return stream ? stream->length : 0;
}

}  // extern "C"
