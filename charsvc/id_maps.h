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

// The u16 value of the code entry for `code` (tables of code pages and
// csids); failures as for lookup_name.
Status lookup_code(const TableImage &image, const uint8_t *idmapBody, unsigned slot, uint16_t code,
                   uint16_t &value);

// The first code-and-name entry for `code` (the preferred name): its
// 48-byte name field and its flags.
Status lookup_code_name(const TableImage &image, const uint8_t *idmapBody, unsigned slot, uint16_t code,
                        const uint8_t *&name, uint16_t &flags);

}  // namespace xs
