// Internal side of streams: the sizing rule and the ownership bits that the
// other stream operations and the rest of the runtime build on.
#pragma once

#include "gwapi.h"

namespace gw {

constexpr uint32_t kStreamPublicMask = 0x00FFFFFFu;
constexpr uint32_t kStreamBorrowed = 0x01000000u;      // buffer belongs to someone else
constexpr uint32_t kStreamPreallocated = 0x02000000u;  // buffer allocated at full capacity
constexpr uint32_t kStreamSmallCapacity = 10;          // block for values up to 10 bytes

// The static zero block every empty stream refers to.
char *stream_empty_value();

// Sizes a stream to hold `length` bytes by the capacity rule, keeping the
// data that fits; cuts to the maximum length with GWSTREAMF_TRUNCATE, else
// answers 12801 leaving the stream alone.  Writes the zero terminator.
GWSTATUS stream_size(GWSTREAM *stream, uint32_t length);

// Sets the stream to `length` bytes of `data` (may be cut by truncation).
GWSTATUS stream_assign(GWSTREAM *stream, uint32_t format, const void *data, uint32_t length);

}  // namespace gw
