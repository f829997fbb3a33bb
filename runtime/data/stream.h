// Internal side of streams: the sizing rule and the ownership bits that the
// other stream operations and the rest of the runtime build on.
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

constexpr uint32_t kStreamPublicMask = 0x00FFFFFFu;
constexpr uint32_t kStreamInternalMask = 0xFF000000u;
constexpr uint32_t kStreamBorrowed = 0x01000000u;      // buffer belongs to someone else
constexpr uint32_t kStreamPreallocated = 0x02000000u;  // buffer allocated at full capacity
constexpr uint32_t kStreamSmallCapacity = 10;          // block for values up to 10 bytes

inline bool format_is_binary(uint32_t format) { return (format & GWSTREAMFMT_BINARY) != 0; }

// The static zero block every empty stream refers to.
char *stream_empty_value();

// The stream's data, the shared empty value for a stream without a buffer.
inline const char *stream_data(const GWSTREAM *stream) {
    return stream->buffer ? stream->buffer : stream_empty_value();
}
inline uint32_t stream_data_length(const GWSTREAM *stream) {
    return stream->buffer ? stream->length : 0;
}

// True when the stream owns a block: neither borrowed nor the shared empty value.
bool stream_owns_buffer(const GWSTREAM *stream);

// True when `p` points into the block the stream owns (data and terminator),
// that is, when resizing or releasing the stream may move or free it.
bool stream_holds(const GWSTREAM *stream, const void *p);

// The length the sizing rule grants for a request of `length` bytes: cut to
// the maximum length with GWSTREAMF_TRUNCATE, else 12801 when too long.
GWSTATUS stream_fit(const GWSTREAM *stream, uint64_t length, uint32_t *granted);

// Sizes a stream to hold `length` bytes by the capacity rule, keeping the
// data that fits; cuts to the maximum length with GWSTREAMF_TRUNCATE, else
// answers 12801 leaving the stream alone.  Writes the zero terminator.
GWSTATUS stream_size(GWSTREAM *stream, uint32_t length);

// Sets the stream to `length` bytes of `data` (may be cut by truncation).
// The data may lie in the stream's own buffer.
GWSTATUS stream_assign(GWSTREAM *stream, uint32_t format, const void *data, uint32_t length);

// Reallocates the stream's own block to exactly `capacity` bytes, keeping
// the data that fits.  On failure the stream is emptied to length 0 and a
// null buffer and 258 answered.  The length word is left to the caller.
GWSTATUS stream_reserve(GWSTREAM *stream, uint32_t capacity);

// Changes the length keeping the data, as GWStreamReallocBuffer does.
GWSTATUS stream_realloc(GWSTREAM *stream, uint32_t length);

// Writes the four zero bytes after the data of an owned buffer.
void stream_terminate(GWSTREAM *stream);

// Releases the stream's own buffer and makes it a read-only view of
// `length` bytes at `buffer` (the shared empty value is never marked
// borrowed).  Maximum length, public flags and format stay.
void stream_borrow(GWSTREAM *stream, const char *buffer, uint32_t length);

// Moves the buffer, length and ownership of `from` into `to`, releasing
// what `to` owned; `from` is left zero-filled.  `to` keeps its maximum
// length, public flags and format.
void stream_take(GWSTREAM *to, GWSTREAM *from);

// A stream record for the temporaries and views of one operation; its
// buffer is released when it goes out of scope.
struct ScopedStream {
    GWSTREAM s{};
    ScopedStream() = default;
    ScopedStream(const ScopedStream &) = delete;
    ScopedStream &operator=(const ScopedStream &) = delete;
    ~ScopedStream() { GWStreamFreeBuffer(&s); }
};

// A private copy of bytes that an operation must read after its
// destination has been resized (the bytes lay in the destination's block).
class ScratchCopy {
public:
    ScratchCopy() = default;
    ScratchCopy(const ScratchCopy &) = delete;
    ScratchCopy &operator=(const ScratchCopy &) = delete;
    ~ScratchCopy();
    // Copies `length` bytes; null when memory runs out.
    const char *keep(const char *data, uint32_t length);

private:
    char *copy_ = nullptr;
};

}  // namespace gw
