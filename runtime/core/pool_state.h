// The records of the connection pool, shared by its parts: pools and their
// configuration (pool.cpp), pool handles and their table (pool_handle.cpp),
// attaching, detaching and discarding (pool_attach.cpp) and the GWPool*
// functions (pool_api.cpp).
//
// Locking: every record here is guarded by the session's pool lock, and
// the pool lock is only ever held for bookkeeping.  No connector entry
// point runs, no connection is created or freed and nothing is recorded in
// the status slot while it is held: the status lock encloses the pool lock
// when an external error is reported, so the pool lock must never enclose
// anything that takes the status lock.  Work on a real connection happens
// outside the lock, on a connection that the bookkeeping has made the
// caller's alone (reserved, attached, or taken out of the pool).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/connection.h"
#include "core/connector_library.h"
#include "core/global.h"

namespace gw {

// A property of the pool's template connection, in listing order.
struct TemplateProperty {
    PropertyEntry entry;
    GWFIELD value = 0;       // the template's value; 0 when it could not be read
    bool match = false;      // GWPROPF_BACKEND: identifies the back end
    bool writable = false;   // may be set on a connection
};

// States of a held connection.
enum class HeldState : uint8_t {
    Idle = 2,      // connected, in the idle list
    Reserved = 3,  // taken by a thread that is matching or resetting it
    Attached = 4,  // in use through a pool handle
    Discard = 6,   // to be dropped when its user lets go
};

struct Pool;
struct PoolHandle;

// A real connection the pool holds.  Its identity is what it was connected
// with: the match values and the protected password of the request that
// created it.  A change of a match property while it is attached marks it
// for discarding, so the identity never goes stale.
struct Held {
    Connection *connection = nullptr;
    uint32_t flags = 0;
    HeldState state = HeldState::Attached;
    GWFIELD key = 0;                 // the key property's value (0: none)
    GWSTREAM password{};             // protected, as connected (empty: none)
    std::vector<GWFIELD> matchValues;  // per Pool::match entry (0 for Password)
};

// The configuration of one connector from ConnectionPool.
struct PoolSetting {
    std::string connector;
    GWINT size = 0;
    GWINT keyLimit = 0;
};

// A thread waiting in an attach for a connection to come back.  A detach
// hands a matching connection straight to the longest waiting thread, so
// that a thread that has just let go of a connection cannot take it back
// before the waiting ones get to it.
struct PoolWaiter {
    PoolHandle *handle = nullptr;
    std::atomic<Held *> given{nullptr};  // set under the pool lock
};

struct Pool {
    std::string connector;  // native text, compared exactly
    GWINT size = 20;
    GWINT keyLimit = 0;     // 0 = no limit per key value
    GWINT holding = 0;      // held connections, idle or in use
    ConnectorLibrary *library = nullptr;
    Connection *templateConnection = nullptr;  // never connected
    bool usable = false;    // a template of a pooling connector exists
    std::vector<TemplateProperty> properties;
    std::vector<size_t> match;  // indexes into properties
    long keyIndex = -1;         // Server, else Database, else none
    long passwordIndex = -1;
    std::vector<Held *> held;   // every held connection
    std::deque<Held *> idle;    // oldest first
    std::deque<PoolWaiter *> waiters;  // longest waiting first
};

// Index of a property id in a pool's list, or -1.
long pool_property_index(const Pool &pool, GWPROPID id);

// A pool handle: a request for a pooled connection and the property values
// collected for it.
struct PoolHandle {
    GWCONNECTION handle = 0;
    Pool *pool = nullptr;
    uint32_t flags = 0;
    // Per pool property: the handle's own value (0: the template's) and
    // whether the client set it.
    std::vector<GWFIELD> values;
    std::vector<uint8_t> set;
    GWSTREAM password{};  // protected form of the password set, if any
    GWINT eventError = 0, ignoreError = 0;  // kept until attached
    bool eventErrorSet = false, ignoreErrorSet = false;
    Connection *attached = nullptr;  // the real connection, if any
    Held *held = nullptr;            // when the pool holds it
    int state = 0;                   // 5 after a detach
    int listPosition = 0;            // GWConnectionListProperty while unattached
    PoolHandle *next = nullptr;      // bucket chain, ascending handle numbers
};

constexpr int kPoolHandleBuckets = 16;

// The process's pooling state.  The pools die with the session (its
// teardown flushes them); the enabled switch outlives it.
struct PoolState {
    std::vector<Pool *> pools;
    bool configurationRead = false;
    std::vector<PoolSetting> configuration;
    PoolHandle *handles[kPoolHandleBuckets] = {};
    bool handlesWrapped = false;  // the counter wrapped: skip live numbers
    // Connections an external error took out of the pool while the
    // reporting thread held locks that forbid freeing them; the next pool
    // operation of any thread disconnects and frees them.
    std::vector<Connection *> pendingDrops;
    std::atomic<bool> dropsPending{false};  // read without the lock

    // Connections coming back: a thread that finds its pool full with
    // nothing idle waits a moment for one (pool_attach.cpp).  The count
    // goes up, under its own mutex, whenever a connection becomes idle or
    // leaves a pool.
    std::mutex returnMutex;
    std::condition_variable returned;
    uint64_t returns = 0;
    // Threads registered as waiting, changed under the pool lock: a
    // return with nobody waiting costs no signal.
    std::atomic<int> waiting{0};
};

// Tells waiting threads that a connection became idle or left a pool, or
// (`handedOver`) that one was handed to a thread that stopped counting as
// waiting when it got it.  No pool lock held.
void pool_signal_return(bool handedOver = false);

PoolState &pool_state();

// The pool lock of the open session (null in single-threaded mode).
inline Lock *pool_lock() {
    GlobalState *s = state();
    return s ? s->poolLock : nullptr;
}

// --- pool.cpp ---------------------------------------------------------

// The pool of a connector name, or null.  Pool lock held.
Pool *pool_find(const std::string &connector);

// Finds or creates the pool of a connector, reading the configuration and
// building the template when it is new.  Takes the pool lock itself.
GWSTATUS pool_obtain(ConnectorLibrary *library, const std::string &connector, uint32_t flags,
                     Pool **out);

// Takes a held connection out of its pool's lists and counts.  Pool lock
// held; the caller frees the record with held_free and the connection
// outside the lock.
void pool_remove_held(Pool &pool, Held *held);
void held_free(Held *held);

// Disconnects and frees connections the pool let go of.  No lock held.
void pool_destroy_connections(const std::vector<Connection *> &connections);

// Frees what an external error left behind.  Called at the start of pool
// operations that may free connections; no lock held.
void pool_drain_pending();

// --- pool_handle.cpp --------------------------------------------------

// The record of a pool handle, or null.  Pool lock held.
PoolHandle *pool_handle_find(GWCONNECTION handle);

// A new pool handle for a pool, numbered and in the table.  Pool lock held.
GWSTATUS pool_handle_create(Pool *pool, uint32_t flags, PoolHandle **out);

// Takes a handle out of the table and frees it (not its connection).
// Pool lock held.
void pool_handle_forget(PoolHandle *handle);

// The value a handle has for property index i: its own, or the template's.
inline GWFIELD pool_handle_value(const PoolHandle &h, size_t i) {
    return h.values[i] ? h.values[i] : h.pool->properties[i].value;
}

// Frees every handle in the table (flush); their real connections are
// appended to `orphans`.  Pool lock held.
void pool_handles_clear(std::vector<Connection *> &orphans);

// --- pool_attach.cpp --------------------------------------------------

// Whether a handle's value for a match property equals a held
// connection's.  Pool lock held.
bool pool_match_property(const PoolHandle &h, const Held &held, size_t matchSlot);

}  // namespace gw
