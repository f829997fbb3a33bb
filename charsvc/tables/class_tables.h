// Case, accent, property and collation tables (classes 9, 10, 15, 13, 4)
// for sessions on the two pivots, from the Unicode character database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table_body.h"
#include "vmbcs_model.h"

namespace gw {
namespace tlbc {

struct ClassTable {
  uint16_t table_class;
  std::string name;
  std::vector<uint8_t> body;
};

// Tables read with UCS-2 codes, for the Unicode row.
std::vector<ClassTable> unicode_class_tables();
// Tables read with VMBCS codes, for the VMBCS row.
std::vector<ClassTable> vmbcs_class_tables(const VmbcsModel &vmbcs);

// Comparison bytes 89-103 of our class 4 tables: M1 and M2 are the case
// bits, M5 and M6 the accent and width bits, M3 and M4 unused and ignored,
// M7 the primary weight in the high half.
CollationHeader collation_header();

}  // namespace tlbc
}  // namespace gw
