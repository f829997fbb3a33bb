#include "core/connection_reconnect.h"

#include "common/codes.h"
#include "core/connection.h"
#include "core/lock.h"
#include "core/pool.h"
#include "core/status.h"

namespace gw {

bool connection_reestablish(GWCONNECTION handle, GWSTATUS *answer) {
    // A pool handle's real connection is re-established in place: a
    // disconnect of the pool handle would hand the dropped connection back
    // to the pool.
    if (handle < 0)
        if (const Connection *attached = pool_resolve(handle)) handle = attached->handle;
    // A failing disconnect is recorded by the disconnect itself and still
    // leaves the connection disconnected, so connecting goes ahead.
    GWConnectionDisconnect(handle);
    if (Connection *c = connection_find(handle)) {
        // The mark lets a later operation that meets the connection still
        // unconnected try again; an explicit disconnect clears it.
        LockGuard guard(c->lockInUse.load(std::memory_order_acquire));
        c->reconnectPending = 1;
    }
    const GWSTATUS connected = GWConnectionConnect(handle);
    const Connection *c = connection_find(handle);
    if (connected != GW_OK) {
        *answer = record_failure(GWE_CONNECTION_DROPPED, c);
        return false;
    }
    // The event reaches an activity's log; the client sees a clean status.
    record_failure(GWE_RECONNECTED, c);
    GWSessionClearStatus();
    return true;
}

}  // namespace gw
