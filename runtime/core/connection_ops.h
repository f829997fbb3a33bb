// The connection operations on a found connection record, shared by the
// interface functions and by the runtime's own callers (freeing, copying,
// session teardown, metaconnector sub-connections, the pool).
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

// The session and stop-request checks every connection function opens
// with: 12321 without a session, 1542 or 1543 on a stop request (unless
// `stoppable` is false).
GWSTATUS connection_precheck(bool stoppable = true);

// The first checks of every connection function: connection_precheck, then
// the handle.  A positive handle names a connection or answers 12308.  A
// pool handle (negative) answers the real connection it is attached to;
// one that is not attached answers 12323 (GWE_NOT_CONNECTED, "This
// operation requires a connection to a Connector") with *out null, which
// is what the data operations answer for it; an unknown pool handle
// answers 12308.  The functions that also work on an unattached pool
// handle (properties, listing, connect, disconnect, free) ask the pool
// (pool.h) before they get here.
GWSTATUS connection_lookup(GWCONNECTION handle, Connection **out, bool stoppable = true);

// The opening checks of the property functions: connection_precheck, 12308
// for a handle that names neither a connection nor a pool handle, 12555
// for id 0.  *out is the connection, or null for a pool handle, attached
// or not: property requests on pool handles go to the pool, which keeps
// the handle's own copy of the values.
GWSTATUS property_lookup(GWCONNECTION handle, GWPROPID id, Connection **out);

// property_get / property_set on what property_lookup found.
GWSTATUS property_get_on(GWCONNECTION handle, Connection *connection, GWPROPID id,
                         GWFIELD field);
GWSTATUS property_set_on(GWCONNECTION handle, Connection *connection, GWPROPID id,
                         GWFIELD field);

// The password read back from the value a field holds: its clear text
// when the value is in protected form, else empty.
GWSTATUS property_reveal_password(GWFIELD field);

// Records a property failure that names the property, not a connection.
GWSTATUS property_record(GWSTATUS code, GWPROPID id);

}  // namespace gw
