// Bodies of tables: a 172-byte header followed by lookup descriptors and
// their range record chains.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "range_chain.h"

namespace gw {
namespace tlbc {

// One lookup: the descriptor's output kind and action, and its mapping.
struct Lookup {
  uint8_t output_kind = 0;
  uint8_t action = 0;
  CodeMap map;
  ChainOptions options;
};

struct TranslationOptions {
  uint8_t flags = 0;        // header byte 88 (no ASCII copy, two-byte codes)
  uint16_t module = 0;      // built-in conversion module, 0 for none
  uint16_t module_value = 0;
};

// A translation table body: `forward` translates from the first set to the
// second (descriptor at 148), `reverse` the other way (descriptor at the
// offset stored at 144).  The identity fields are filled in by the image.
std::vector<uint8_t> translation_body(const Lookup &forward, const Lookup &reverse,
                                      const TranslationOptions &options);

// Body of a table with one lookup (descriptor at 108).
std::vector<uint8_t> lookup_body(const Lookup &lookup);

// Class 4 body: comparison bytes 89-103, the 256 direct collation words at
// 128, and the collation-value lookup for every other character.
struct CollationHeader {
  std::array<uint8_t, 15> compare{};  // bytes 89-103
  std::array<uint32_t, 256> direct{};
};
std::vector<uint8_t> collation_body(const Lookup &lookup, const CollationHeader &header);

}  // namespace tlbc
}  // namespace gw
