// Connecting and disconnecting, and the single-threaded answer of a
// connect that moves a connection onto its library's shared lock.
#include "common/codes.h"
#include "core/activity.h"
#include "core/connection_entry.h"
#include "core/connection_ops.h"
#include "core/global.h"
#include "core/pool.h"
#include "core/status.h"

namespace gw {

GWSTATUS connection_precheck(bool stoppable) {
    if (!session()) return GWE_NO_SESSION;
    if (stoppable)
        if (GWSTATUS stop = activity_stop_request()) return stop;
    return GW_OK;
}

GWSTATUS connection_lookup(GWCONNECTION handle, Connection **out, bool stoppable) {
    *out = nullptr;
    if (GWSTATUS rc = connection_precheck(stoppable)) return rc;
    if (handle < 0) return pool_lookup(handle, out);
    *out = connection_find(handle);
    return *out ? GW_OK : GWE_INVALID_CONNECTION;
}

GWSTATUS connection_connect(Connection *c) {
    bool shareLock = false;
    GWSTATUS rc;
    {
        EntryScope scope(c, GWXMETHOD_CONNECT);
        if (c->connected) return GW_OK;
        rc = c->library->entry<GWXCONNECTPROC>(GWXMETHOD_CONNECT)(c->context);
        if (rc == GWX_SINGLETHREADED) {
            rc = GW_OK;
            shareLock = !c->usesSharedLock;
        }
        if (rc != GW_OK) return record_failure(rc, c);
        connection_count(c, GWXMETHOD_CONNECT);
        c->connected = 1;
    }
    if (shareLock) {
        // Outside the connection's lock: the library lock comes first in
        // the lock order.
        GlobalState *s = state();
        LockGuard guard(s->libraryLock);
        rc = library_ensure_shared_lock(c->library);
        if (rc != GW_OK) return record_failure(rc, c);
        c->lockInUse.store(c->library->sharedLock, std::memory_order_release);
        c->usesSharedLock = true;
    }
    return GW_OK;
}

GWSTATUS connection_disconnect(Connection *c) {
    EntryScope scope(c, GWXMETHOD_DISCONNECT);
    // Also when not connected: a connection whose automatic reconnection
    // failed stays marked until the client disconnects it itself.
    c->reconnectPending = 0;
    if (!c->connected) return GW_OK;
    GWSTATUS rc = c->library->entry<GWXDISCONNECTPROC>(GWXMETHOD_DISCONNECT)(
        c->context, session_error_status());
    c->connected = 0;
    if (rc != GW_OK) return record_failure(rc, c);
    connection_count(c, GWXMETHOD_DISCONNECT);
    return GW_OK;
}

}  // namespace gw

using namespace gw;

extern "C" {

// On a pool handle, connecting attaches a pooled connection and
// disconnecting hands it back.
GWAPI GWSTATUS GWConnectionConnect(GWCONNECTION handle) {
    if (handle < 0) {
        GWSTATUS rc = connection_precheck();
        return rc != GW_OK ? rc : pool_attach(handle);
    }
    Connection *c;
    GWSTATUS rc = connection_lookup(handle, &c);
    return rc != GW_OK ? rc : connection_connect(c);
}

GWAPI GWSTATUS GWConnectionDisconnect(GWCONNECTION handle) {
    if (handle < 0) {
        GWSTATUS rc = connection_precheck(false);
        return rc != GW_OK ? rc : pool_detach(handle);
    }
    Connection *c;
    GWSTATUS rc = connection_lookup(handle, &c, false);
    return rc != GW_OK ? rc : connection_disconnect(c);
}

}  // extern "C"
