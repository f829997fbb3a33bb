// The mapping between one character set and UCS-2, read from its converter.
#pragma once

#include <cstdint>
#include <map>

#include "charsets.h"

namespace gw {
namespace tlbc {

// Codes are a character's bytes read as a big-endian number ("81 40" is
// 0x8140), which is also the lookup code a reader of the set forms.
struct CharsetMap {
  std::map<uint32_t, uint16_t> to_unicode;    // code -> UCS-2 unit
  std::map<uint16_t, uint32_t> from_unicode;  // unit -> code, round trips only
};

// Reads every character of the set that its code form allows and that
// decodes to one BMP character.  U+0000 and byte 0 are left out: they are
// the terminator.  The reverse direction holds the code the converter
// itself writes for a unit when that code decodes back to the unit, else
// the lowest code that decodes to it.
CharsetMap read_charset(const Charset &cs);

// The sequences a reader of the form takes as one character (tests share it).
bool is_lead_byte(CodeForm form, uint8_t b);

}  // namespace tlbc
}  // namespace gw
