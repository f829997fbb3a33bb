// The connection operations on a found connection record, shared by the
// interface functions and by the runtime's own callers (freeing, copying,
// session teardown, metaconnector sub-connections).
#pragma once

#include "core/connection.h"

namespace gw {

// GWConnectionConnect / GWConnectionDisconnect on a record.
GWSTATUS connection_connect(Connection *connection);
GWSTATUS connection_disconnect(Connection *connection);

// GWConnectionGetProperty / GWConnectionSetProperty on a record, after the
// interface's checks (id not 0, field not 0).
GWSTATUS property_get(Connection *connection, GWPROPID id, GWFIELD field);
GWSTATUS property_set(Connection *connection, GWPROPID id, GWFIELD field);

// The first checks of every connection function: 12321 without a session,
// 1542 or 1543 on a stop request (unless `stoppable` is false), 12308 when
// the handle names no connection.
GWSTATUS connection_lookup(GWCONNECTION handle, Connection **out, bool stoppable = true);

}  // namespace gw
