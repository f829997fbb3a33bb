/*
 * Holds a table file whole in memory and answers queries by following offsets through its raw
 * bytes. The catalog is walked again from the file header on each query; translation() and table()
 * pick one entry from it, descriptor_from() turns that entry and a source set into a descriptor
 * offset, and lookup() follows the descriptor's chain of range records for one code. Record types,
 * operations and formats outside the handled ones throw std::runtime_error, so an empty result
 * from lookup() means that no record matched.
 */
#include "tlb_reader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tlb_format.h"

namespace tlbtest {

using namespace gw::tlb;

TableFile TableFile::load(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return TableFile(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::vector<CatalogEntry> TableFile::catalog() const {
  std::vector<CatalogEntry> out;
  const uint32_t directory = rd32(at(file::kDirectory));
  const uint32_t row_length = rd32(at(file::kRowLength));
  const uint32_t data_area = rd32(at(file::kDataArea));
  const uint16_t record = rd16(at(file::kRecordSize));
  for (unsigned row = 0; row < kRowCount; ++row)
    for (unsigned col = 0; col < row_length; ++col) {
      const size_t cell = directory + directory_entry(row, col, row_length);
      // The list offset is signed. Widened to size_t, a negative value wraps in the sum below and
      // so steps back from the data area: with data_area 0x1000, an offset of -0x40 gives 0xFC0.
      const int32_t first = rdi32(at(cell + dir::kListOffset));
      const uint32_t count = rd32(at(cell + dir::kListCount));
      for (uint32_t i = 0; i < count; ++i) {
        const size_t e = data_area + static_cast<size_t>(first) + i * record;
        if (e + th::kRecordSize > bytes_.size()) throw std::runtime_error("catalog entry outside the file");
        CatalogEntry c;
        c.offset = e;
        c.row = row;
        c.table_class = rd16(at(e + th::kClass));
        c.csid = rd16(at(e + th::kCsid));
        c.second_csid = rd16(at(e + th::kSecondCsid));
        c.sort_key = rd16(at(e + th::kSortKey));
        // The body offset counts from the start of the file, unlike the list offset, which counts
        // from the data area.
        c.body = rd32(at(e + th::kBodyOffset));
        c.name = reinterpret_cast<const char *>(at(e + th::kName));
        out.push_back(c);
      }
    }
  return out;
}

// The sets may be given in either order, because one body serves both directions;
// descriptor_from() then picks the direction. The first match in catalog order wins.
std::optional<CatalogEntry> TableFile::translation(unsigned row, uint16_t a, uint16_t b) const {
  for (const CatalogEntry &c : catalog())
    if (c.row == row && c.table_class == cls::kTranslation &&
        ((c.csid == a && c.second_csid == b) || (c.csid == b && c.second_csid == a)))
      return c;
  return std::nullopt;
}

std::optional<CatalogEntry> TableFile::table(unsigned row, uint16_t table_class) const {
  for (const CatalogEntry &c : catalog())
    if (c.row == row && c.table_class == table_class) return c;
  return std::nullopt;
}

// Any set other than t.csid selects the reverse descriptor, so the caller must pass one of the
// table's two sets. A table joining a set to itself yields its forward descriptor.
size_t TableFile::descriptor_from(const CatalogEntry &t, uint16_t from) const {
  if (from == t.csid) return t.body + th::kForwardDescriptor;
  return t.body + rd32(at(t.body + th::kReverseDescriptor));
}

namespace {

// Unsigned arithmetic wraps modulo 2^32, so adding 0xFFFFFFFF subtracts one. Shift counts are
// reduced modulo 32 because C++ leaves a shift by 32 or more undefined.
uint32_t compute(uint8_t operation, uint32_t c, uint32_t x) {
  switch (operation) {
    case op::kAdd: return c + x;
    case op::kSub: return c - x;
    case op::kShl: return c << (x % 32);
    case op::kShr: return c >> (x % 32);
    case op::kAnd: return c & x;
    case op::kOr: return c | x;
    default: throw std::runtime_error("computed operation the compiler does not write");
  }
}

uint32_t operand(const uint8_t *data, uint8_t format) {
  switch (format) {
    case fmt::kNone: return 0;
    case fmt::kByte: return data[0];
    case fmt::kUnit16: return rd16(data);
    case fmt::kWord32: return rd32(data);
    default: throw std::runtime_error("operand format the compiler does not write");
  }
}

std::string vmbcs_chars(const uint8_t *p, size_t n, size_t count) {
  std::string text;
  size_t i = 0;
  while (i < n && count > 0) {
    const uint8_t b = p[i];
    // Zeros between characters are padding: a computed 0x182 arrives as 00 00 01 82 and yields 01
    // 82. A zero inside a character survives, since the whole character is copied by its length.
    if (b == 0) { ++i; continue; }
    size_t len = 1;
    if (vmbcs::is_double_group(b)) len = 3;
    else if (vmbcs::is_single_group(b)) len = 2;
    if (i + len > n) throw std::runtime_error("VMBCS character cut off in an entry");
    text.append(reinterpret_cast<const char *>(p + i), len);
    i += len;
    --count;
  }
  return text;
}

// Output of `n` entry bytes (or a computed code's four bytes from the most
// significant) by output kind.
std::string render(uint8_t kind, const uint8_t *p, size_t n) {
  std::string text;
  switch (kind) {
    // This kind drops zeros wherever they stand, while the next one stops at the first: 41 00 42
    // gives "AB" here and "A" there.
    case out::kNonZeroBytes:
      for (size_t i = 0; i < n; ++i) if (p[i]) text.push_back(static_cast<char>(p[i]));
      return text;
    case out::kUpToZero:
      for (size_t i = 0; i < n && p[i]; ++i) text.push_back(static_cast<char>(p[i]));
      return text;
    case out::kUnit16:
    case out::kWord32:
      return std::string(reinterpret_cast<const char *>(p), kind == out::kUnit16 ? 2 : 4);
    case out::kVmbcs1:
      return vmbcs_chars(p, n, 1);
    default: throw std::runtime_error("output kind the compiler does not write");
  }
}

}  // namespace

// Matching records are tried in chain order and the first hit returns, so where ranges overlap the
// earlier record decides.
std::optional<std::string> lookup(const TableFile &file, size_t descriptor, uint32_t code) {
  const uint8_t kind = *file.at(descriptor + desc::kOutputKind);
  size_t rec = descriptor + rd16(file.at(descriptor + desc::kFirstRecord));
  for (;;) {
    const uint8_t *r = file.at(rec);
    const uint8_t type = r[rr::kType];
    const unsigned size = fmt::entry_size(r[rr::kEntry]);
    const uint8_t *data = r + rd32(r + rr::kData);
    const uint32_t low = rd32(r + rr::kLow), high = rd32(r + rr::kHigh);
    const bool in_range = code >= low && code <= high;
    switch (type) {
      case kArray:
        // With low 0x80 and two-byte entries, code 0x83 reads the entry at data + 6.
        if (in_range) return render(kind, data + (code - low) * size, size);
        break;
      case kConstant:
        if (in_range) return render(kind, data, size);
        break;
      case kComputed:
        if (in_range) {
          const uint32_t v = compute(r[rr::kOperation], code, operand(data, r[rr::kEntry]));
          // Unit and word outputs are copied as stored, low byte first, so a computed 0x00C9
          // becomes C9 00. The byte kinds below need the most significant byte first instead.
          if (kind == out::kUnit16 || kind == out::kWord32) {
            uint8_t le[4];
            wr32(le, v);
            return render(kind, le, 4);
          }
          const uint8_t be[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
          return render(kind, be, 4);
        }
        break;
      case kSortedList: {
        // The range fields are not consulted here. Each slot starts with a 32-bit key, and its
        // output runs from the entry offset to the slot's end; the halving search needs the keys
        // in ascending unsigned order. A code that is not found falls through to the next record.
        const uint32_t count = rd16(r + rr::kKeyCount);
        const uint32_t entry = rd32(r + rr::kEntryOffset);
        const uint8_t slot = r[rr::kKeySlot];
        uint32_t lo = 0, hi = count;
        while (lo < hi) {
          const uint32_t mid = (lo + hi) / 2;
          const uint32_t key = rd32(data + mid * slot);
          if (key == code) return render(kind, data + mid * slot + entry, slot - entry);
          if (key < code) lo = mid + 1; else hi = mid;
        }
        break;
      }
      case kPlaceholder:
        break;
      default:
        throw std::runtime_error("unknown range record type");
    }
    // The link is relative to the current record, whereas the first record's offset is relative to
    // the descriptor. Zero ends the chain.
    const uint16_t next = rd16(r + rr::kNext);
    if (next == 0) return std::nullopt;
    rec += next;
  }
}

// Bytes after the first character are ignored; an empty or cut-off string makes at() throw
// std::out_of_range.
uint32_t vmbcs_code(const std::string &s) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s.at(i)); };
  if (vmbcs::is_double_group(b(0))) return vmbcs::code_double(b(0), b(1), b(2));
  if (vmbcs::is_single_group(b(0))) return vmbcs::code_single(b(0), b(1));
  return b(0);
}

}  // namespace tlbtest
