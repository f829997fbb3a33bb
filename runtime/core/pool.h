// What the rest of the runtime asks of the connection pool.
#pragma once

#include "core/connection.h"

namespace gw {

// The connection a pool handle (negative) stands for, or null.
Connection *pool_resolve(GWCONNECTION handle);

// An external error was reported on a connection: idle pooled connections
// to the same back end are dropped.  Called with the status lock held.
void pool_external_error(const Connection *connection);

}  // namespace gw
