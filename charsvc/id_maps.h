// Lookups in the identifier mapping tables of the file's class 67 table,
// the part that opening a session needs: names to locales and ISO codes.
#pragma once

#include <cstdint>

#include "table_image.h"

namespace xs {

// The 4-byte value of the name entry for `name` (compared in lower case,
// at most 47 characters) in the mapping table of the slot.  1544 when the
// name is not there, 1554 when the file has no such table, 1548 when the
// table does not lie in the file.
Status lookup_name(const TableImage &image, const uint8_t *idmapBody, unsigned slot, const char *name,
                   const uint8_t *&value);

}  // namespace xs
