// Reading one VMBCS character of a session's text: its length by the first
// byte and the session's optimization group, and the lookup code the class
// tables are keyed by.  Never reads past the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table_image.h"

struct xsTXTStrSession;

namespace xs {

class VmbcsReader {
public:
    // `session` gives the optimization group and, when it holds one, the
    // class 2 table that names the group's lead bytes.
    explicit VmbcsReader(const xsTXTStrSession *session);
    VmbcsReader(uint8_t group, const TableImage *image, const uint8_t *leadTable);

    // Whether `b` (0x80 or above) starts a two-byte character of the group.
    bool lead_byte(uint8_t b) const;

    // The character at `p`, of which `available` bytes may be read (at least
    // 1): its length and code.  A character cut short by `available` takes
    // what there is, and its code is formed from those bytes.
    unsigned read(const uint8_t *p, std::size_t available, uint32_t &code) const;

    uint8_t group() const { return group_; }

private:
    uint8_t group_;
    const TableImage *image_;
    const uint8_t *leadTable_;
};

}  // namespace xs
