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

}  // namespace gw
