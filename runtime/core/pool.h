// What the rest of the runtime asks of the connection pool.  A pool handle
// is a negative connection handle: a request for a pooled connection that
// collects property values, is attached to a real connection by a connect
// and hands it back by a disconnect.
#pragma once

#include <string>

#include "core/connection.h"

namespace gw {

struct ConnectorLibrary;

// Whether pooling requests are honoured (GWPoolEnable / GWPoolDisable).
bool pool_enabled();

// The real connection a pool handle is attached to; null for a pool handle
// that is unknown or not attached.
Connection *pool_resolve(GWCONNECTION handle);

// connection_lookup for a pool handle: 0 with the attached connection,
// 12323 when the handle is not attached, 12308 when it is unknown.
GWSTATUS pool_lookup(GWCONNECTION handle, Connection **out);

// An external error was reported on a connection: every held connection
// of its pool with the same key value is marked for discarding; the idle
// ones leave the pool at once (their disconnect follows at the next pool
// operation).  Called with the status lock held.
void pool_external_error(const Connection *connection);

// GWConnectionAlloc's pooling request for a loaded library: *out receives
// a new pool handle, or stays 0 for a connector that is not pooled (a
// metaconnector, GWXF_NOPOOL, or no template connection), and the caller
// then creates an ordinary connection.  A full pool still answers a pool
// handle: whether it gets a held connection is settled when it connects.
GWSTATUS pool_request(ConnectorLibrary *library, const std::string &connector, uint32_t flags,
                      GWCONNECTION *out);

// The connection functions on pool handles, after connection_precheck.
// Each answers 12308 for an unknown pool handle.
GWSTATUS pool_attach(GWCONNECTION handle);  // GWConnectionConnect
GWSTATUS pool_detach(GWCONNECTION handle);  // GWConnectionDisconnect
void pool_release(GWCONNECTION handle);     // GWConnectionFree: detaches first
bool pool_handle_exists(GWCONNECTION handle);

// GWConnectionGetProperty / SetProperty on a pool handle, after the
// interface's checks: on the attached connection, else on the handle's own
// values.  A value set is also kept by the handle.
GWSTATUS pool_property_get(GWCONNECTION handle, GWPROPID id, GWFIELD field);
GWSTATUS pool_property_set(GWCONNECTION handle, GWPROPID id, GWFIELD field);

// One step of GWConnectionListProperty on a pool handle (direction already
// checked).  When attached, *attached receives the real connection and the
// caller lists it; otherwise *entry receives the handle's next property,
// or the answer is 12290 after the last.
GWSTATUS pool_property_list(GWCONNECTION handle, int direction, Connection **attached,
                            PropertyEntry *entry);

// The connection whose property list stands for a pool handle's in
// GWConnectionLookupProperty: the attached one, else the pool's template.
Connection *pool_property_owner(GWCONNECTION handle);

// GWPoolFlush, also run by the session teardown: every held connection is
// disconnected and freed, and so is every connection attached to a pool
// handle; the pools, the handles and the configuration read are dropped.
void pool_flush();

}  // namespace gw
