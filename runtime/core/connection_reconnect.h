// Re-establishing a connection that its connector reported dropped, so
// that a data operation can run once more.
#pragma once

#include "gwapi.h"

namespace gw {

// Disconnects the connection, marks it reconnect-pending and connects it
// again through the public functions (each takes the connection's lock
// itself).  True when it is connected again: the event 0x10003305 has
// been recorded and the session status cleared.  False when connecting
// failed: 12336 is recorded for the connection and `answer` is what the
// operation answers (12336, or 0 when the code is ignored).
bool connection_reestablish(GWCONNECTION handle, GWSTATUS *answer);

}  // namespace gw
