/*
 * Turns a sorted code-to-value map into one block of linked range records and their data. The map
 * is split into stretches of consecutive codes, and carve() cuts each stretch into constant,
 * computed and array pieces. Codes that fit none of these collect in one shared sparse list, which
 * becomes sorted-list pieces at the end of the chain. build_chain() then reserves room for all the
 * records and appends each piece's data behind them, filling in the record as it goes.
 */
#include "range_chain.h"

#include <algorithm>
#include <stdexcept>

#include "../tlb_format.h"

namespace gw {
namespace tlbc {

namespace {

using Item = std::pair<uint32_t, uint32_t>;  // code, value

enum class PieceKind { kArray, kSorted, kConstant, kAdd, kShift16 };

// Items are in ascending code order. In every kind but kSorted the codes are also gap-free, so the
// first and last items give the whole range.
struct Piece {
  PieceKind kind;
  std::vector<Item> items;
};

unsigned entry_size(EntryStyle style, const std::vector<Item> &items) {
  switch (style) {
    case EntryStyle::kUnit16:
      return 2;
    case EntryStyle::kWord32:
    case EntryStyle::kTwoUnits:
      return 4;
    case EntryStyle::kBytes:
      break;
  }
  // All entries of a piece share one size, set by its widest value. With 0x41 and 0x8140 in one
  // piece the size is 2, and they are stored as 41 00 and 81 40.
  unsigned size = 1;
  for (const Item &it : items) size = std::max(size, value_width(it.second));
  return size;
}

uint8_t entry_byte(EntryStyle style, unsigned size) {
  switch (style) {
    case EntryStyle::kUnit16:
      return tlb::fmt::kUnit16;
    case EntryStyle::kWord32:
      return tlb::fmt::kWord32;
    case EntryStyle::kTwoUnits:
      return tlb::fmt::kTwoUnits;
    case EntryStyle::kBytes:
      break;
  }
  return static_cast<uint8_t>(size);
}

void put_entry(std::vector<uint8_t> &out, EntryStyle style, unsigned size,
               uint32_t value) {
  const size_t at = out.size();
  out.resize(at + size, 0);
  switch (style) {
    case EntryStyle::kUnit16:
      if (value > 0xFFFF) throw std::runtime_error("value too wide for a unit");
      tlb::wr16(&out[at], static_cast<uint16_t>(value));
      return;
    case EntryStyle::kWord32:
      tlb::wr32(&out[at], value);
      return;
    case EntryStyle::kTwoUnits:
      // The high half goes first although each half is little-endian, so 0x12345678 is stored as
      // 34 12 78 56.
      tlb::wr16(&out[at], static_cast<uint16_t>(value >> 16));
      tlb::wr16(&out[at + 2], static_cast<uint16_t>(value));
      return;
    case EntryStyle::kBytes:
      break;
  }
  // Only the significant bytes are written; the rest of the entry keeps the zeros from the resize
  // above.
  const unsigned width = value_width(value);
  for (unsigned i = 0; i < width; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

bool same_step(const Item &a, const Item &b) { return b.first == a.first + 1; }

// Length of the run from `i` in which `keep(first, item)` holds, within a
// stretch of consecutive codes.
template <typename Keep>
size_t run_length(const std::vector<Item> &items, size_t i, size_t end, Keep keep) {
  // Item `i` itself always counts, so the result is at least 1. Later items are compared with that
  // first item, not with their neighbour.
  size_t j = i + 1;
  while (j < end && keep(items[i], items[j])) ++j;
  return j - i;
}

// Cuts one stretch of consecutive codes into pieces.
void carve(const std::vector<Item> &items, size_t begin, size_t end,
           const ChainOptions &opt, std::vector<Piece> &pieces,
           std::vector<Item> &sparse) {
  std::vector<Item> plain;
  // Ends the current stretch of leftover items. It must run before a constant or computed piece is
  // added, or the next array would span that piece's codes and no longer be gap-free.
  const auto flush_plain = [&] {
    if (plain.size() >= opt.min_array)
      pieces.push_back({PieceKind::kArray, plain});
    else
      sparse.insert(sparse.end(), plain.begin(), plain.end());
    plain.clear();
  };
  size_t i = begin;
  while (i < end) {
    const size_t constant = run_length(items, i, end, [](const Item &a, const Item &b) {
      return a.second == b.second;
    });
    size_t add = 0, shift = 0;
    if (opt.allow_computed) {
      add = run_length(items, i, end, [](const Item &a, const Item &b) {
        // Unsigned wrap-around makes this work for falling offsets too: the difference is the same
        // for the whole run even when values are below their codes.
        return b.second - b.first == a.second - a.first;
      });
      const auto shifted = [](const Item &x) { return x.second == (x.first << 16); };
      if (shifted(items[i]))
        shift = run_length(items, i, end, [&](const Item &, const Item &b) {
          return shifted(b);
        });
    }
    // A run shorter than its minimum counts as 0, so a best of 0 means that no compact form pays
    // at this item. It then joins the plain items and the search moves on by one code.
    const size_t best = std::max({constant >= opt.min_constant ? constant : 0,
                                  add >= opt.min_computed ? add : 0,
                                  shift >= opt.min_computed ? shift : 0});
    if (best == 0) {
      plain.push_back(items[i++]);
      continue;
    }
    flush_plain();
    const PieceKind kind = best == constant ? PieceKind::kConstant
                           : best == add    ? PieceKind::kAdd
                                            : PieceKind::kShift16;
    pieces.push_back({kind, {items.begin() + i, items.begin() + i + best}});
    i += best;
  }
  flush_plain();
}

}  // namespace

unsigned value_width(uint32_t value) {
  // The limit of 4 also keeps the shift below 32 bits, beyond which it would be undefined. Zero
  // gives 1 and 0x8140 gives 2.
  unsigned width = 1;
  while (width < 4 && (value >> (8 * width)) != 0) ++width;
  return width;
}

std::vector<uint8_t> build_chain(const CodeMap &map, const ChainOptions &opt) {
  if (opt.style == EntryStyle::kTwoUnits && opt.allow_computed)
    throw std::runtime_error("two-unit entries cannot be computed");
  const std::vector<Item> items(map.begin(), map.end());
  std::vector<Piece> pieces;
  std::vector<Item> sparse;
  for (size_t begin = 0; begin < items.size();) {
    size_t end = begin + 1;
    while (end < items.size() && same_step(items[end - 1], items[end])) ++end;
    carve(items, begin, end, opt, pieces, sparse);
    begin = end;
  }
  // Sorted lists hold at most 65535 keys each.
  for (size_t i = 0; i < sparse.size(); i += 0xFFFF) {
    // The key count is stored as a u16, hence the limit. 70000 sparse codes give lists of 65535
    // and 4465 keys, still in ascending order because the map was walked in order.
    const size_t n = std::min<size_t>(0xFFFF, sparse.size() - i);
    pieces.push_back({PieceKind::kSorted, {sparse.begin() + i, sparse.begin() + i + n}});
  }

  const size_t records = std::max<size_t>(1, pieces.size());
  // All records are reserved before any data, so that record r sits at r times the record size.
  // Later code uses offsets rather than pointers, since the vector may move as data is appended.
  std::vector<uint8_t> out(records * tlb::rr::kSize, 0);
  if (pieces.empty()) {
    out[tlb::rr::kType] = tlb::kPlaceholder;
    return out;
  }
  for (size_t r = 0; r < pieces.size(); ++r) {
    const Piece &p = pieces[r];
    const size_t rec = r * tlb::rr::kSize;
    const size_t data = out.size();
    const uint32_t low = p.items.front().first;
    const uint32_t high = p.items.back().first;
    const unsigned size = entry_size(opt.style, p.items);
    uint8_t type = tlb::kArray;
    uint8_t entry = entry_byte(opt.style, size);
    switch (p.kind) {
      case PieceKind::kArray:
        for (const Item &it : p.items) put_entry(out, opt.style, size, it.second);
        break;
      case PieceKind::kConstant:
        type = tlb::kConstant;
        put_entry(out, opt.style, size, p.items.front().second);
        break;
      case PieceKind::kAdd: {
        type = tlb::kComputed;
        entry = tlb::fmt::kWord32;
        // The difference is taken modulo 2^32 and its top bit picks the operation. 0x41 to 0x61
        // adds 0x20; 0xFF01 to 0x21 gives 0xFFFF0120, which is stored as subtract 0xFEE0.
        const uint32_t delta = p.items.front().second - low;
        const bool up = delta < 0x80000000u;
        out[rec + tlb::rr::kOperation] = up ? tlb::op::kAdd : tlb::op::kSub;
        out.resize(data + 4);
        tlb::wr32(&out[data], up ? delta : 0u - delta);
        break;
      }
      case PieceKind::kShift16:
        type = tlb::kComputed;
        entry = tlb::fmt::kByte;
        out[rec + tlb::rr::kOperation] = tlb::op::kShl;
        out.push_back(16);
        break;
      case PieceKind::kSorted: {
        type = tlb::kSortedList;
        // Each slot is the code followed by its value, and the slot length has to fit the record's
        // single byte.
        const unsigned slot = tlb::kSortedKeyWidth + size;
        if (slot > 0xFF) throw std::runtime_error("sorted list slot too wide");
        for (const Item &it : p.items) {
          const size_t at = out.size();
          out.resize(at + tlb::kSortedKeyWidth);
          tlb::wr32(&out[at], it.first);
          put_entry(out, opt.style, size, it.second);
        }
        tlb::wr16(&out[rec + tlb::rr::kKeyCount], static_cast<uint16_t>(p.items.size()));
        tlb::wr32(&out[rec + tlb::rr::kEntryOffset], tlb::kSortedKeyWidth);
        out[rec + tlb::rr::kKeySlot] = static_cast<uint8_t>(slot);
        break;
      }
    }
    out[rec + tlb::rr::kType] = type;
    out[rec + tlb::rr::kEntry] = entry;
    // The link is the step to the next record, which directly follows; the last record keeps 0.
    if (r + 1 < pieces.size()) tlb::wr16(&out[rec + tlb::rr::kNext], tlb::rr::kSize);
    // The data offset counts from this record, not from the block, which lets the block be placed
    // anywhere.
    tlb::wr32(&out[rec + tlb::rr::kData], static_cast<uint32_t>(data - rec));
    if (p.kind != PieceKind::kSorted) {
      tlb::wr32(&out[rec + tlb::rr::kLow], low);
      tlb::wr32(&out[rec + tlb::rr::kHigh], high);
    }
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

}  // namespace tlbc
}  // namespace gw
