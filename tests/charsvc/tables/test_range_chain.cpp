// Range chains: every stored code reads back its value through the chain,
// codes not stored match nothing, and each stretch takes the compact form.
#include <gtest/gtest.h>

#include <map>

#include "range_chain.h"
#include "tlb_format.h"
#include "tlb_reader.h"

namespace {

using gw::tlbc::ChainOptions;
using gw::tlbc::CodeMap;
using gw::tlbc::EntryStyle;
namespace tlb = gw::tlb;

// A file image holding one descriptor followed by the chain.
tlbtest::TableFile image_of(const CodeMap &map, const ChainOptions &opt, uint8_t kind) {
  // The descriptor sits at offset 0 and the chain follows at once, so the offset of the first
  // record equals the descriptor's size. This is why the tests pass 0 as the descriptor to lookup.
  std::vector<uint8_t> bytes(tlb::desc::kSize, 0);
  bytes[tlb::desc::kOutputKind] = kind;
  tlb::wr16(&bytes[tlb::desc::kFirstRecord], tlb::desc::kSize);
  const std::vector<uint8_t> chain = gw::tlbc::build_chain(map, opt);
  bytes.insert(bytes.end(), chain.begin(), chain.end());
  return tlbtest::TableFile(bytes);
}

// The next field is a distance from the current record, not a file offset, and zero ends the
// chain. The type is stored before that check, so a chain of a single record still yields one
// type.
std::vector<uint8_t> record_types(const tlbtest::TableFile &f) {
  std::vector<uint8_t> types;
  size_t rec = tlb::desc::kSize;
  for (;;) {
    types.push_back(f.at(rec)[tlb::rr::kType]);
    const uint16_t next = tlb::rd16(f.at(rec + tlb::rr::kNext));
    if (!next) return types;
    rec += next;
  }
}

// The value a lookup wrote, read back the way it was stored.
uint32_t value_of(const std::string &out, EntryStyle style) {
  uint32_t v = 0;
  // Byte entries hold the most significant byte first: 81 40 reads back as 0x8140.
  if (style == EntryStyle::kBytes) {
    for (unsigned char c : out) v = (v << 8) | c;
    return v;
  }
  // Units and words are stored low byte first, so the loop runs from the last byte to the first:
  // 61 00 gives 0x0061. Decrementing inside the condition lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = out.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(out[i]);
  return v;
}

// The style says how build_chain stores a value and the kind how lookup writes it out, so the two
// must fit together. The expected types are listed in chain order.
struct ChainCase {
  const char *what;
  EntryStyle style;
  uint8_t kind;
  bool allow_computed;
  CodeMap map;
  std::vector<uint8_t> expected_types;
};

// The sum wraps at 32 bits, which is how a negative offset is passed: 0xFF01 plus 0u - 0xFEE0u
// gives 0x21.
CodeMap linear(uint32_t first, uint32_t count, uint32_t delta) {
  CodeMap m;
  for (uint32_t c = first; c < first + count; ++c) m[c] = c + delta;
  return m;
}

CodeMap merged(std::initializer_list<CodeMap> parts) {
  CodeMap m;
  // For a code that occurs in two parts, insert keeps the value of the earlier part.
  for (const CodeMap &p : parts) m.insert(p.begin(), p.end());
  return m;
}

CodeMap irregular(uint32_t first, uint32_t count) {
  CodeMap m;
  // The values lie between 1 and 0xFFF0, so they are nonzero and fit a 16-bit unit. Code 0x80
  // gives 30833 and 0x81 gives 38752, so neighbours share neither a value nor an offset.
  for (uint32_t c = first; c < first + count; ++c) m[c] = (c * 7919u) % 0xFFF0u + 1;
  return m;
}

std::vector<ChainCase> cases() {
  CodeMap constant;
  for (uint32_t c = 0x4E00; c < 0x4F00; ++c) constant[c] = 0x100;
  CodeMap shifted;
  // The value grows by 0x10000 per code, from 0x34000000 for 0x3400, and the stretch must still
  // come out as computed.
  for (uint32_t c = 0x3400; c < 0x3500; ++c) shifted[c] = c << 16;
  CodeMap sparse = {{0x41, 0x61}, {0x100, 0x101}, {0x30AB3099, 0x834B}};
  return {
      {"identity run", EntryStyle::kUnit16, tlb::out::kUnit16, true, linear(0x20, 0x60, 0), {tlb::kComputed}},
      {"offset run going down", EntryStyle::kUnit16, tlb::out::kUnit16, true,
       linear(0xFF01, 0x5E, 0u - 0xFEE0u), {tlb::kComputed}},
      {"irregular block", EntryStyle::kUnit16, tlb::out::kUnit16, true, irregular(0x80, 0x80), {tlb::kArray}},
      {"constant words", EntryStyle::kWord32, tlb::out::kWord32, true, constant, {tlb::kConstant}},
      {"shifted words", EntryStyle::kWord32, tlb::out::kWord32, true, shifted, {tlb::kComputed}},
      {"sparse codes", EntryStyle::kBytes, tlb::out::kUpToZero, false, sparse, {tlb::kSortedList}},
      {"mixed", EntryStyle::kUnit16, tlb::out::kUnit16, true,
       merged({linear(0x20, 0x40, 0), irregular(0x60, 0x40), {{0x200, 7}, {0x300, 9}}}),
       {tlb::kComputed, tlb::kArray, tlb::kSortedList}},
      {"runs without computing", EntryStyle::kBytes, tlb::out::kUpToZero, false,
       linear(0x8140, 0x40, 0x100), {tlb::kArray}},
      {"empty", EntryStyle::kUnit16, tlb::out::kUnit16, true, {}, {tlb::kPlaceholder}},
  };
}

TEST(RangeChain, StoredCodesReadBackAndOthersMiss) {
  for (const ChainCase &c : cases()) {
    SCOPED_TRACE(c.what);
    ChainOptions opt;
    opt.style = c.style;
    opt.allow_computed = c.allow_computed;
    const tlbtest::TableFile f = image_of(c.map, opt, c.kind);
    EXPECT_EQ(record_types(f), c.expected_types);
    for (const auto &[code, value] : c.map) {
      const auto got = tlbtest::lookup(f, 0, code);
      ASSERT_TRUE(got.has_value()) << std::hex << code;
      EXPECT_EQ(value_of(*got, c.style), value) << std::hex << code;
    }
    // These probes sit at the edges of the stored codes: 0x1F just below the runs that start at
    // 0x20, 0x1FF just below 0x200, and 0x30AB309A just above the longest sparse code. 0x10000 is
    // the first code beyond 16 bits.
    for (uint32_t probe : {0x1Fu, 0x1FFu, 0x10000u, 0x30AB309Au}) {
      if (c.map.count(probe)) continue;
      EXPECT_FALSE(tlbtest::lookup(f, 0, probe).has_value()) << std::hex << probe;
    }
  }
}

TEST(RangeChain, BytesEntriesAreLeftAlignedAndSizedToTheWidest) {
  ChainOptions opt;
  opt.style = EntryStyle::kBytes;
  opt.allow_computed = false;
  CodeMap map = {{0x20, 0x41}, {0x21, 0x8140}, {0x22, 0x8EA2A1A1}};
  // Fills the map up to 0x3F so that the codes form one unbroken block. The values cycle through
  // 0x41 to 0x47, one byte each, while the single four-byte value at 0x22 sets the entry size for
  // all.
  for (uint32_t c = 0x23; c < 0x40; ++c) map[c] = 0x41 + c % 7;
  const std::vector<uint8_t> chain = gw::tlbc::build_chain(map, opt);
  // One array of 4-byte entries: "41 00 00 00", "81 40 00 00", ...
  ASSERT_EQ(chain[tlb::rr::kType], tlb::kArray);
  EXPECT_EQ(tlb::fmt::entry_size(chain[tlb::rr::kEntry]), 4u);
  // The data offset counts from the start of its record, which here is also the start of the
  // chain.
  const uint8_t *data = chain.data() + tlb::rd32(&chain[tlb::rr::kData]);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 12),
            (std::vector<uint8_t>{0x41, 0, 0, 0, 0x81, 0x40, 0, 0, 0x8E, 0xA2, 0xA1, 0xA1}));
}

TEST(RangeChain, LargeSparseMapsSplitIntoListsOfAtMost65535Keys) {
  CodeMap map;
  // The codes are three apart, so no two are adjacent. With 70000 keys and a limit of 65535 per
  // list, two lists are needed.
  for (uint32_t i = 0; i < 70000; ++i) map[i * 3] = 1 + (i % 5);
  ChainOptions opt;
  opt.style = EntryStyle::kUnit16;
  opt.min_constant = 1000;
  const tlbtest::TableFile f = image_of(map, opt, tlb::out::kUnit16);
  EXPECT_EQ(record_types(f), (std::vector<uint8_t>{tlb::kSortedList, tlb::kSortedList}));
  // Besides the two ends of the map, these are the keys on both sides of the limit: index 65534 is
  // the last that fits a full first list, 65535 the first that does not.
  for (uint32_t i : {0u, 65534u, 65535u, 69999u})
    EXPECT_EQ(value_of(*tlbtest::lookup(f, 0, i * 3), EntryStyle::kUnit16), 1 + (i % 5));
  // Code 196606 lies between the stored 196605 and 196608.
  EXPECT_FALSE(tlbtest::lookup(f, 0, 65535u * 3 + 1).has_value());
}

}  // namespace
