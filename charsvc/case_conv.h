// Case, width and accent conversion of a session's text (xsTXTConv and its
// relatives): the session's class 9, 10, 11, 12 and 15 maps, ASCII letters
// by the standard library's case functions in the C locale.
#pragma once

#include <cstddef>
#include <cstdint>

#include "status.h"

struct xsTXTStrSession;

namespace xs {

namespace convflag {
constexpr uint32_t kUpper = 0x1;
constexpr uint32_t kLower = 0x2;
constexpr uint32_t kHalfWidth = 0x4;
constexpr uint32_t kFullWidth = 0x8;
constexpr uint32_t kStripAccents = 0x10;
constexpr uint32_t kShortForm = 0x100;
constexpr uint32_t kLengthInBytes = 0x200;
constexpr uint32_t kLengthOnly = 0x400;  // zero characters within the length are text
constexpr uint32_t kNoTerminator = 0x800;
}  // namespace convflag

constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

struct ConvReport {
    bool shortOfRoom = false;
    std::size_t sourceBytes = 0;  // source bytes whose conversion was written
    std::size_t needed = 0;       // output bytes the conversion needs, terminator included
};

// Converts `source` (`length` in units for Unicode, bytes otherwise, or in
// bytes with flag 0x200; kUnbounded: up to the terminator) into `output` of
// `outputSize` bytes (kUnbounded: the caller guarantees the room).  The
// output may be the source itself or overlap it.
void convert_text(const xsTXTStrSession *session, uint8_t *output, std::size_t outputSize, const uint8_t *source,
                  std::size_t length, uint32_t flags, ConvReport &report);

}  // namespace xs
