// One character at a time through a platform converter (glibc iconv or
// ICU): the source of every code page mapping in the table file.
#pragma once

#include <memory>
#include <string>

#include "charsets.h"

namespace gw {
namespace tlbc {

class Codec {
 public:
  virtual ~Codec() = default;
  // The one character that exactly `bytes` decode to; false when they are
  // invalid, incomplete, or decode to more or less than one character.
  virtual bool decode(const std::string &bytes, char32_t &out) = 0;
  // The bytes the converter writes for `c`; false when it cannot.
  virtual bool encode(char32_t c, std::string &out) = 0;
};

// A codec for the set; throws std::runtime_error when the converter is
// missing on this machine.
std::unique_ptr<Codec> open_codec(const Charset &cs);

std::unique_ptr<Codec> open_iconv_codec(const char *name);
std::unique_ptr<Codec> open_icu_codec(const char *name);

}  // namespace tlbc
}  // namespace gw
