// UCS-2 text as the library receives it: 16-bit units in machine byte order
// at any address (callers' buffers need not be aligned).
#pragma once

#include <cstdint>
#include <cstring>

namespace xs {

inline uint16_t load_unit(const uint8_t *p) {
    uint16_t u;
    memcpy(&u, p, 2);
    return u;
}

inline void store_unit(uint8_t *p, uint16_t u) { memcpy(p, &u, 2); }

// The Japanese voiced and semi-voiced sound marks that a lookup reads
// together with the kana before them.
inline bool is_sound_mark(uint16_t u) { return (u >= 0x3099 && u <= 0x309C) || u == 0xFF9E || u == 0xFF9F; }

}  // namespace xs
