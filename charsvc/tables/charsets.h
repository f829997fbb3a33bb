// The character sets the table file serves, and how each one is read.
#pragma once

#include <cstdint>
#include <vector>

namespace gw {
namespace tlbc {

// How a reader of the set forms one lookup code from the bytes at the
// cursor; it decides which byte sequences make one character.
enum class CodeForm {
  kSingleByte,   // one byte
  kLeadJapanese, // two bytes after a lead 0x81-0x9F or 0xE0-0xFC
  kLeadFarEast,  // two bytes after a lead 0x81-0xFE
  kEucJapanese,  // one byte, two when the first is above 0xA0 or is 0x8E
  kEucTaiwan,    // two bytes, four after 0x8EA2-0x8EB0 or 0x8FA1
  kTwoFrom40,    // one byte, two for a first byte from 0x40 up
};

// Where the mapping data comes from.
enum class Source { kIconv, kIcu, kBuiltIn };

struct Charset {
  uint16_t csid;
  const char *label;       // the runtime's name of the set; table names
  const char *converter;   // iconv or ICU converter name
  Source source;
  CodeForm form;
  bool ebcdic;             // ASCII bytes mean something else here
  std::vector<uint16_t> code_pages;  // Windows code page numbers, preferred first
  std::vector<const char *> names;   // further names of the runtime's name table
};

// Every set the file holds besides the two pivots, in csid order.
const std::vector<Charset> &charsets();

// The set with this csid, or null.
const Charset *find_charset(uint16_t csid);

}  // namespace tlbc
}  // namespace gw
