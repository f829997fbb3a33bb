// Lays out the table file: header, directory, catalog and bodies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {
namespace tlbc {

struct Locale {
  std::string country;   // "US", or "**" for any
  std::string language;  // "en", or "**" for any
};

// What the catalog says about a table; the body repeats the first fields.
struct TableInfo {
  unsigned row = 0;  // charset group row of the directory
  uint16_t table_class = 0;
  std::string name;  // at most 31 characters; a translation's first set
  uint16_t csid = 0;
  uint16_t version = 1;
  std::vector<Locale> locales{{"**", "**"}};  // at most eight
  std::string second_name;    // translation tables: second set
  uint16_t second_csid = 0;   // translation tables
  uint16_t sort_key = 0;      // translation tables of rows 0 and 1
};

// Writes the fields a catalog entry and its body share into the first 172
// bytes at `rec` (signature, name, csid, class, version, locales and, for
// translation tables, the second set).
void write_shared_header(uint8_t *rec, const TableInfo &info);

// Directory parameters of the files we write: every class has its own
// column (classes 0-20 directly, 21 and up through the shift).
constexpr uint32_t kRowLength = 68;
constexpr int32_t kColumnShiftB = 20;
constexpr uint32_t kColumnShiftC = 21;

class ImageBuilder {
 public:
  // `body` begins with its 172-byte header, which this fills in.
  void add(const TableInfo &info, std::vector<uint8_t> body);
  // The whole file.  Lists are in the order tables were added, except
  // translation tables of rows 0 and 1, which are sorted by sort key.
  std::vector<uint8_t> finish() const;

 private:
  struct Table {
    TableInfo info;
    std::vector<uint8_t> body;
  };
  std::vector<Table> tables_;
};

}  // namespace tlbc
}  // namespace gw
