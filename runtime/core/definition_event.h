// The events that report a change of the back end's definitions: objects
// created and dropped, and metadata truncated.
#pragma once

#include "core/connection.h"

namespace gw {

// After a successful operation of a connection that is not a
// metaconnector: records the operation's event, if it has one, naming the
// object through the connection's property that holds its name (Server,
// Database, Metadata or Index).  No event when that property cannot be
// read.  Recorded under the operation's method and sub-code, so the text
// names them; being an event, it leaves the session error status alone.
void record_definition_event(GWCONNECTION handle, Connection *connection, uint32_t method,
                             uint32_t subCode);

}  // namespace gw
