// Compact lookup chains: turns a code -> value map into the range records
// the character services walk (arrays, sorted lists, constants and
// computed ranges), choosing per stretch of codes the smallest form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace gw {
namespace tlbc {

using CodeMap = std::map<uint32_t, uint32_t>;

// How a value is stored in an entry, matching the descriptor's output kind.
enum class EntryStyle {
  kBytes,   // the value's bytes from the most significant, left-aligned and
            // zero-padded (output kinds 0x01, 0x25, 0x43)
  kUnit16,  // a little-endian u16 (output kind 0x82)
  kWord32,  // a little-endian u32 (output kind 0x84)
  kTwoUnits,  // two little-endian u16 (entry format 0xA4, output kind 0x82):
              // the value's high half then its low half; a high half of 0
              // makes the entry one unit.  Not for computed records.
};

struct ChainOptions {
  EntryStyle style = EntryStyle::kUnit16;
  // Computed ranges write the new code's four bytes from the most
  // significant; only allowed where the output kind reads that right.
  bool allow_computed = true;
  size_t min_computed = 6;  // shortest run worth a computed record
  size_t min_constant = 6;  // shortest run worth a constant record
  size_t min_array = 12;    // shortest gap-free run worth an array
};

// The chain as one position-independent block: records one after another
// from offset 0 (the first is the chain's start), then their data.  Every
// offset inside is relative, so the block can be placed anywhere.  An empty
// map gives a single placeholder record, which matches nothing.
std::vector<uint8_t> build_chain(const CodeMap &map, const ChainOptions &opt);

// Significant bytes of a value in the kBytes style (at least 1).
unsigned value_width(uint32_t value);

}  // namespace tlbc
}  // namespace gw
