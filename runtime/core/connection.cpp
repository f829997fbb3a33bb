// The connection table, and creating and destroying connection records.
#include "core/connection.h"

#include <new>

#include "common/codes.h"
#include "core/connection_entry.h"
#include "core/connection_ops.h"
#include "core/connector_library.h"
#include "core/global.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/status.h"

namespace gw {

// Keeps the session's connections in 16 buckets and takes each record from creation to release.
// Creation links the record under a fresh handle before GWXInitialize runs; destruction calls
// GWXTerminate, unlinks, adds the counters to the session totals and frees. Both hold the library
// lock around the connector call, because openConnections decides its first or last argument, and
// take the table lock inside it. Lookup uses the low four bits, so handle 0x25 is sought in bucket
// 5.
Connection *connection_find(GWCONNECTION handle) {
    GlobalState *s = session();
    if (!s) return nullptr;
    if (handle < 0) return pool_resolve(handle);
    LockGuard guard(s->connectionTableLock);
    for (Connection *c = s->connections[handle & 0xF]; c; c = c->next)
        if (c->handle == handle) return c;
    return nullptr;
}

// The handle must be set before this and stay unchanged until the unlink, since it picks the
// bucket both times.
void connection_link(Connection *c) {
    Connection *&head = state()->connections[c->handle & 0xF];
    c->prev = nullptr;
    c->next = head;
    if (head) head->prev = c;
    head = c;
}

// A record with no prev that is not the head leaves the bucket alone, so a second unlink changes
// nothing.
void connection_unlink(Connection *c) {
    Connection *&head = state()->connections[c->handle & 0xF];
    if (c->prev) c->prev->next = c->next;
    else if (head == c) head = c->next;
    if (c->next) c->next->prev = c->prev;
    c->next = c->prev = nullptr;
}

GWSTATUS session_error_status() {
    GlobalState *s = state();
    if (!s) return 0;
    LockGuard guard(s->statusLock);
    return s->sessionErrorStatus;
}

namespace {

// Frees what a connection record owns, and the record.  It is out of the
// table and no lock of it is held.
void release_record(GlobalState *s, Connection *c) {
    if (s) status_forget_connection(*s, c);
    GWMemFree(c->context);
    GWStreamFreeBuffer(&c->name);
    password_wipe(&c->protectedPassword);
    lock_destroy(c->ownLock);
    delete c;
}

}  // namespace

GWSTATUS connection_create(ConnectorLibrary *lib, uint32_t flags, const GWSTREAM *name,
                           bool copy, Connection **out) {
    *out = nullptr;
    GlobalState *s = state();
    Connection *c = new (std::nothrow) Connection;
    if (!c) {
        record_failure(GWE_MEMORY);
        return GWE_MEMORY;
    }
    c->library = lib;
    c->allocationFlags = flags;
    c->isMetaconnector = lib->kind() == GWXKIND_METACONNECTOR;
    if (lib->single_threaded()) {
        // ownLock stays null here, so release_record does not destroy the library's lock, and
        // usesSharedLock spares connection_connect a later move.
        c->lockInUse = lib->sharedLock;
        c->usesSharedLock = true;
    } else if (!s->singleThreaded) {
        GWSTATUS rc = lock_create(&c->ownLock);
        if (rc != GW_OK) {
            delete c;
            record_failure(rc);
            return rc;
        }
        c->lockInUse = c->ownLock;
    }
    // The name first, so that a failing GWXInitialize is reported with it.
    GWSTATUS rc = GWStreamCopy(&c->name, name);
    if (rc == GW_OK) {
        c->context = GWMemCalloc(lib->identify->contextSize);
        if (!c->context) rc = GWE_MEMORY;
    }
    if (rc != GW_OK) {
        // The record was never linked, so null skips the session's clean-up step.
        release_record(nullptr, c);
        record_failure(rc);
        return rc;
    }

    {
        LockGuard libraryGuard(s->libraryLock);
        EntryScope scope(c, GWXMETHOD_INITIALIZE);
        c->connectorCode = lib->code;
        {
            LockGuard table(s->connectionTableLock);
            c->handle = static_cast<GWCONNECTION>(s->connectionHandleCounter++);
            connection_link(c);
        }
        // The first create passes 1 and raises the count to 1, so the next passes 0. A failed
        // GWXInitialize leaves the count as it was.
        const GWINT first = (!copy && lib->openConnections == 0) ? 1 : 0;
        rc = lib->entry<GWXINITIALIZEPROC>(GWXMETHOD_INITIALIZE)(c->context, c->handle, first);
        if (rc == GW_OK) {
            connection_count(c, GWXMETHOD_INITIALIZE);
            ++lib->openConnections;
            ++lib->code;
        } else {
            record_failure(rc, c);
            LockGuard table(s->connectionTableLock);
            connection_unlink(c);
        }
    }
    if (rc != GW_OK) {
        // Runs after the block has closed, because the entry scope uses the connection's lock,
        // which is destroyed here.
        release_record(s, c);
        return rc;
    }
    *out = c;
    return GW_OK;
}

void connection_destroy(Connection *c) {
    GlobalState *s = state();
    ConnectorLibrary *lib = c->library;
    {
        LockGuard libraryGuard(s->libraryLock);
        EntryScope scope(c, GWXMETHOD_TERMINATE);
        if (c->connected) connection_disconnect(c);
        // Lowered before the call: with two connections open, the first to go passes last = 0 and
        // the second 1.
        --lib->openConnections;
        const GWINT last = lib->openConnections == 0 ? 1 : 0;
        const GWSTATUS rc = lib->entry<GWXTERMINATEPROC>(GWXMETHOD_TERMINATE)(c->context, last);
        if (rc != GW_OK) record_failure(rc, c);  // the connection goes anyway
        else connection_count(c, GWXMETHOD_TERMINATE);
        LockGuard table(s->connectionTableLock);
        connection_unlink(c);
    }
    {
        LockGuard status(s->statusLock);
        for (int m = 0; m < kMethodSlots; ++m) {
            s->callTotals[m] += c->calls[m];
            // An unknown total sticks: 5 plus 3 gives 8, a connection with -1 turns it into -1,
            // and later ones leave it there.
            if (s->recordTotals[m] != -1)
                s->recordTotals[m] = c->records[m] == -1 ? -1 : s->recordTotals[m] + c->records[m];
        }
    }
    release_record(s, c);
}

void connection_free_all() {
    GlobalState *s = state();
    // head is the bucket slot itself, so each destroy moves it to the next record until it is
    // null.
    for (Connection *&head : s->connections)
        while (Connection *c = head) connection_destroy(c);
}

}  // namespace gw
