// A small independent reader of table files for the compiler's tests: walks
// the directory and evaluates one lookup the way the character services do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tlbtest {

struct CatalogEntry {
  size_t offset;  // of the catalog entry in the file
  unsigned row;
  uint16_t table_class;
  uint16_t csid;
  uint16_t second_csid;  // class 1 only
  uint16_t sort_key;
  size_t body;           // offset of the body in the file
  std::string name;
};

class TableFile {
 public:
  explicit TableFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  static TableFile load(const std::string &path);

  const std::vector<uint8_t> &bytes() const { return bytes_; }
  const uint8_t *at(size_t offset) const { return bytes_.data() + offset; }

  // Every catalog entry the directory lists, by row and column.
  std::vector<CatalogEntry> catalog() const;
  // The class 1 table joining the two sets in `row`, if any.
  std::optional<CatalogEntry> translation(unsigned row, uint16_t a, uint16_t b) const;
  std::optional<CatalogEntry> table(unsigned row, uint16_t table_class) const;

  // Offset of the descriptor translating from `from` in a class 1 body.
  size_t descriptor_from(const CatalogEntry &t, uint16_t from) const;

 private:
  std::vector<uint8_t> bytes_;
};

// The output of one lookup: bytes as written (UCS-2 units and 32-bit words
// little-endian), or nothing when no record matches.  VMBCS output is
// written with every group byte, as for a destination of no group.
std::optional<std::string> lookup(const TableFile &file, size_t descriptor, uint32_t code);

// A code from the start of a VMBCS character written with its group byte.
uint32_t vmbcs_code(const std::string &bytes);

}  // namespace tlbtest
