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

// What GWConnectionListProperty steps through: Name, IsConnected, then the
// connection's list with CharacterSet after TextFormat and ConnectorName
// after the library's sub-connection property.  May throw std::bad_alloc.
std::vector<PropertyEntry> connection_listing(const Connection *connection);

// The name of a listed property: the entry's own name in its format, or
// the standard name.  Nothing happens for a null stream.
GWSTATUS property_entry_name(const PropertyEntry &entry, GWSTREAM *name);

}  // namespace gw
