// What a connection knows about its properties: its definition list (the
// library's table, or a metaconnector's merged list), the runtime's own
// definitions, and the character-set names of CharacterSet.
#pragma once

#include <vector>

#include "core/connection.h"

namespace gw {

// Ids with both bits 0x20000 and 0x10000 belong to the runtime.
inline bool is_runtime_property(GWPROPID id) { return (id & 0x30000u) == 0x30000u; }

// The connection's definitions: the merged list when it has one, else its
// library's table.  May throw std::bad_alloc.
std::vector<PropertyEntry> connection_property_list(const Connection *connection);

// The name of a text format as CharacterSet shows it; 12557 when the
// format has none.
GWSTATUS character_set_name(uint32_t format, GWSTREAM *name);
// The text format a CharacterSet name stands for; 12557 when none.
GWSTATUS character_set_format(const GWSTREAM *name, uint32_t *format);

}  // namespace gw
