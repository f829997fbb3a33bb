// The protected form in which the runtime holds passwords and hands them to
// connectors: the marker bytes FF FE 02 01, the clear text's stream format
// as a 32-bit little-endian word, then each clear byte with its two 4-bit
// halves exchanged and the result combined with kPasswordMask.  It keeps a
// password out of plain sight in memory dumps and connector traces; it is
// not encryption.
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

// The one-byte mask of the protected form.  Every place that makes or reads
// the form goes through this file, so this is the only place it lives.
constexpr uint8_t kPasswordMask = 0xA5;

constexpr uint8_t kPasswordMarker[4] = {0xFF, 0xFE, 0x02, 0x01};
constexpr uint32_t kPasswordHeader = 8;  // marker and format word

// True when the bytes begin with the marker (and hold the format word).
bool password_is_protected(const char *data, uint32_t length);
inline bool password_is_protected(const GWSTREAM *s) {
    return s && s->buffer && password_is_protected(s->buffer, s->length);
}

// Makes the protected form of a clear text stream into `out` (a blob).  A
// value that is already protected is copied as it is.  258 when memory
// runs out.
GWSTATUS password_protect(const GWSTREAM *clear, GWSTREAM *out);

// Recovers the clear text of a protected value into `out`, with the format
// the protected form records.  12556 when `value` is not protected.
GWSTATUS password_reveal(const GWSTREAM *value, GWSTREAM *out);

// Overwrites a stream's bytes with zeros and frees its buffer: clear text
// and protected forms do not linger in freed memory.
void password_wipe(GWSTREAM *s);

}  // namespace gw
