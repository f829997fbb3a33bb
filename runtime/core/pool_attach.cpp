// Handing out and taking back pooled connections: the pooling request of
// GWConnectionAlloc, attach (connect on a pool handle), detach (disconnect),
// freeing a pool handle, and discarding after an external error.
//
// The pool lock covers only the bookkeeping; setting properties on a real
// connection, connecting and disconnecting it run outside the lock, on a
// connection the bookkeeping has just made this thread's alone.  So one
// slow back-end connect never holds up the threads that reuse idle
// connections.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>

#include "common/codes.h"
#include "core/connection_entry.h"
#include "core/connection_ops.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/pool_state.h"
#include "core/property_value.h"

namespace gw {
namespace {

// How long an attach on a full pool with every connection in use waits
// for one to come back before it opens a connection the pool will not hold.
constexpr std::chrono::milliseconds kReturnWait{10};

bool same_key(const Held &a, const Held &b) {
    if (!a.key || !b.key) return a.key == b.key;
    GWINT result = 1;
    return GWFieldCompare(a.key, 1, b.key, 1, 1, 0, &result) == GW_OK && result == 0;
}

// An idle connection whose identity equals the handle's match values.
bool matches(const PoolHandle &h, const Held &held) {
    for (size_t slot = 0; slot < h.pool->match.size(); ++slot)
        if (!pool_match_property(h, held, slot)) return false;
    return true;
}

GWSTATUS set_own_password(Connection *c, GWPROPID id, const GWSTREAM &password) {
    ScopedField field;
    GWSTATUS rc = field.alloc(GWTYPE_BINARY);
    if (rc == GW_OK) rc = property_put_stream(field.get(), &password);
    if (rc == GW_OK) rc = property_set(c, id, field.get());
    return rc;
}

// Sets what the client set on the handle onto a real connection.  A reused
// connection already has the match values (they are its identity); a new
// one gets everything, and its first failure is answered.
GWSTATUS apply_values(const PoolHandle &h, Connection *c, bool reused) {
    const Pool &pool = *h.pool;
    GWSTATUS first = GW_OK;
    for (size_t i = 0; i < pool.properties.size(); ++i) {
        if (!h.set[i] || (reused && pool.properties[i].match)) continue;
        const GWPROPID id = pool.properties[i].entry.def.id;
        const GWSTATUS rc = static_cast<long>(i) == pool.passwordIndex
                                ? set_own_password(c, id, h.password)
                                : property_set(c, id, h.values[i]);
        if (rc != GW_OK && first == GW_OK) first = rc;
        if (rc != GW_OK && !reused) return rc;
    }
    if (h.eventErrorSet) c->eventError.store(h.eventError);
    if (h.ignoreErrorSet) c->ignoreError.store(h.ignoreError);
    return reused ? GW_OK : first;
}

// Puts back the template's value of every non-match property the client
// set, so the next user finds the connection as a fresh one.  False when
// a value could not be put back: the connection is then not reused.
bool reset_values(const PoolHandle &h, Connection *c) {
    const Pool &pool = *h.pool;
    bool clean = true;
    for (size_t i = 0; i < pool.properties.size(); ++i) {
        const TemplateProperty &p = pool.properties[i];
        if (!h.set[i] || p.match || !p.writable) continue;
        if (!p.value || property_set(c, p.entry.def.id, p.value) != GW_OK) clean = false;
    }
    c->eventError.store(0);
    c->ignoreError.store(0);
    return clean;
}

// Ends what the last user left open on the back end before anyone else
// gets the connection: uncommitted work must not carry over into another
// user's transaction.  A connector without actions (or one answering that
// it offers no rollback) has nothing to end; any other failure means the
// connection's state is unknown, so it is not reused.
bool rollback_open_work(Connection *c) {
    if (!c->library->has_entry(GWXMETHOD_ACTION)) return true;
    GWSTATUS rc;
    {
        EntryScope scope(c, GWXMETHOD_ACTION, GWACTION_ROLLBACK);
        rc = c->library->entry<GWXACTIONPROC>(GWXMETHOD_ACTION)(c->context, GWACTION_ROLLBACK);
    }
    return rc == GW_OK || rc == GWE_UNAVAILABLE;
}

// The identity of a new connection: the key value, the match values and
// the protected password it was connected with.
Held *identity_of(const PoolHandle &h, Connection *c) {
    const Pool &pool = *h.pool;
    Held *held = new (std::nothrow) Held;
    if (!held) return nullptr;
    bool ok = true;
    try {
        held->matchValues.assign(pool.match.size(), 0);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    held->connection = c;
    held->flags = h.flags;
    if (ok && pool.keyIndex >= 0) {
        const GWFIELD key = pool_handle_value(h, static_cast<size_t>(pool.keyIndex));
        ok = !key || GWFieldCopy(&held->key, key) == GW_OK;
    }
    for (size_t slot = 0; ok && slot < pool.match.size(); ++slot) {
        const size_t i = pool.match[slot];
        if (static_cast<long>(i) == pool.passwordIndex) continue;
        const GWFIELD value = pool_handle_value(h, i);
        ok = !value || GWFieldCopy(&held->matchValues[slot], value) == GW_OK;
    }
    if (ok && c->protectedPassword.buffer)
        ok = GWStreamCopy(&held->password, &c->protectedPassword) == GW_OK;
    if (!ok) {
        held_free(held);
        return nullptr;
    }
    return held;
}

// Whether the pool may hold one more connection of this key.  Pool lock held.
bool room_for(const Pool &pool, const Held &candidate) {
    if (pool.holding >= pool.size) return false;
    if (pool.keyLimit <= 0) return true;
    GWINT sameKey = 0;
    for (const Held *h : pool.held) sameKey += same_key(*h, candidate) ? 1 : 0;
    return sameKey < pool.keyLimit;
}

// A real connection the pool does not keep: disconnected and freed.  The
// disconnect's failure is answered.
GWSTATUS drop(Connection *c) {
    const GWSTATUS rc = connection_disconnect(c);
    connection_destroy(c);
    return rc;
}

// The longest waiting thread whose request the connection matches, out
// of the waiters.  Pool lock held.
PoolWaiter *take_waiter(Pool &pool, const Held &held) {
    for (auto it = pool.waiters.begin(); it != pool.waiters.end(); ++it) {
        if (!matches(*(*it)->handle, held)) continue;
        PoolWaiter *w = *it;
        pool.waiters.erase(it);
        --pool_state().waiting;
        return w;
    }
    return nullptr;
}

// Attaches a connection to a waiting thread's handle.  Pool lock held.
void hand_over(PoolWaiter &w, Held *held) {
    held->state = HeldState::Attached;
    w.handle->attached = held->connection;
    w.handle->held = held;
    w.handle->state = 0;
    w.given.store(held);
}

}  // namespace

GWSTATUS pool_request(ConnectorLibrary *library, const std::string &connector, uint32_t flags,
                      GWCONNECTION *out) {
    *out = 0;
    pool_drain_pending();
    Pool *pool = nullptr;
    GWSTATUS rc = pool_obtain(library, connector, flags, &pool);
    if (rc != GW_OK) return rc;
    LockGuard guard(pool_lock());
    if (!pool->usable) return GW_OK;
    PoolHandle *h = nullptr;
    rc = pool_handle_create(pool, flags, &h);
    if (rc == GW_OK) *out = h->handle;
    return rc;
}

GWSTATUS pool_attach(GWCONNECTION handle) {
    pool_drain_pending();
    PoolState &st = pool_state();
    PoolHandle *h = nullptr;
    Held *taken = nullptr;
    Connection *evicted = nullptr;
    PoolWaiter waiter;
    bool waiting = false;  // registered in the pool's waiters
    const auto deadline = std::chrono::steady_clock::now() + kReturnWait;
    for (;;) {
        uint64_t seen = 0;
        {
            LockGuard guard(pool_lock());
            h = pool_handle_find(handle);
            if (!h) return GWE_INVALID_CONNECTION;
            Pool &pool = *h->pool;
            if ((taken = waiter.given.load())) break;  // handed over by a detach
            if (h->attached) return GW_OK;  // connected already
            for (auto it = pool.idle.begin(); it != pool.idle.end(); ++it) {
                if (!matches(*h, **it)) continue;
                taken = *it;
                pool.idle.erase(it);
                taken->state = HeldState::Attached;
                h->attached = taken->connection;
                h->held = taken;
                h->state = 0;
                break;
            }
            if (!taken && pool.holding >= pool.size && !pool.idle.empty()) {
                // Full, but with idle connections to other back ends or for
                // other users: the oldest makes room for this request.
                Held *oldest = pool.idle.front();
                pool_remove_held(pool, oldest);
                evicted = oldest->connection;
                held_free(oldest);
            }
            // Full with every connection in use: one is usually back sooner
            // than a new back-end connection could be opened.  Only a pool
            // that keeps a returning connection is worth waiting for.
            const bool wait = !taken && !evicted && pool.holding >= pool.size && pool.size > 0 &&
                              pool_lock() && std::chrono::steady_clock::now() < deadline;
            if (wait && !waiting) {
                try {
                    pool.waiters.push_back(&waiter);
                    waiter.handle = h;
                    waiting = true;
                    ++st.waiting;
                } catch (const std::bad_alloc &) {
                }
            }
            if (!wait || !waiting) {
                if (waiting) {
                    pool.waiters.erase(
                        std::find(pool.waiters.begin(), pool.waiters.end(), &waiter));
                    --st.waiting;
                }
                break;
            }
            std::lock_guard<std::mutex> count(st.returnMutex);
            seen = st.returns;
        }
        std::unique_lock<std::mutex> count(st.returnMutex);
        st.returned.wait_until(count, deadline, [&] { return st.returns != seen; });
    }
    if (evicted) drop(evicted);
    if (taken) return apply_values(*h, taken->connection, true);

    // Nothing idle matches: a new real connection, held when there is room.
    Pool &pool = *h->pool;
    Connection *c = nullptr;
    GWSTATUS rc = connection_create(pool.library, h->flags, &pool.templateConnection->name,
                                    false, &c);
    if (rc != GW_OK) return rc;
    rc = apply_values(*h, c, false);
    if (rc == GW_OK) rc = connection_connect(c);
    if (rc != GW_OK) {
        connection_destroy(c);
        return rc;
    }
    Held *held = identity_of(*h, c);
    {
        LockGuard guard(pool_lock());
        if (held && room_for(pool, *held)) {
            try {
                pool.held.push_back(held);
                ++pool.holding;
                h->held = held;
                held = nullptr;
            } catch (const std::bad_alloc &) {
            }
        }
        h->attached = c;
        h->state = 0;
    }
    held_free(held);  // not kept: the connection is this handle's alone
    return GW_OK;
}

GWSTATUS pool_detach(GWCONNECTION handle) {
    pool_drain_pending();
    // The real connection is this thread's until it is handed back, so its
    // connected state can be read first: one the back end dropped (and a
    // reconnection could not restore) is not handed to anyone else.
    Connection *c = pool_resolve(handle);
    const bool live = c && c->connected;
    PoolHandle *h = nullptr;
    Held *held = nullptr;
    bool keep = false;
    {
        LockGuard guard(pool_lock());
        h = pool_handle_find(handle);
        if (!h) return GWE_INVALID_CONNECTION;
        h->state = 5;
        if (!(c = h->attached)) return GW_OK;
        held = h->held;
        h->attached = nullptr;
        h->held = nullptr;
        if (held) {
            keep = live && held->state != HeldState::Discard && h->pool->holding <= h->pool->size;
            if (keep) held->state = HeldState::Reserved;  // ours while it is reset
            else pool_remove_held(*h->pool, held);
        }
    }
    if (keep) {
        const bool clean = rollback_open_work(c) && reset_values(*h, c);
        bool kept = false;
        bool handedOver = false;
        {
            LockGuard guard(pool_lock());
            Pool &pool = *h->pool;
            if (clean && held->state == HeldState::Reserved) {
                if (PoolWaiter *w = take_waiter(pool, *held)) {
                    hand_over(*w, held);
                    kept = handedOver = true;
                } else {
                    try {
                        pool.idle.push_back(held);
                        held->state = HeldState::Idle;
                        kept = true;
                    } catch (const std::bad_alloc &) {
                    }
                }
            }
            if (!kept) pool_remove_held(pool, held);  // discarded meanwhile, or not clean
        }
        if (kept) {
            pool_signal_return(handedOver);
            return GW_OK;
        }
    }
    held_free(held);
    const GWSTATUS rc = drop(c);
    if (held) pool_signal_return();
    return rc;
}

void pool_release(GWCONNECTION handle) {
    pool_detach(handle);
    LockGuard guard(pool_lock());
    if (PoolHandle *h = pool_handle_find(handle)) pool_handle_forget(h);
}

void pool_external_error(const Connection *connection) {
    LockGuard guard(pool_lock());
    PoolState &st = pool_state();
    for (Pool *pool : st.pools) {
        const Held *failing = nullptr;
        for (const Held *h : pool->held)
            if (h->connection == connection) failing = h;
        if (!failing) continue;
        std::vector<Held *> dropped;
        for (Held *h : pool->held) {
            if (!same_key(*h, *failing)) continue;
            if (h->state == HeldState::Idle) dropped.push_back(h);
            else h->state = HeldState::Discard;
        }
        for (Held *h : dropped) {
            pool_remove_held(*pool, h);
            try {
                st.pendingDrops.push_back(h->connection);
                st.dropsPending.store(true, std::memory_order_release);
            } catch (const std::bad_alloc &) {
                // Out of the pool all the same; the session teardown frees it.
            }
            held_free(h);
        }
        return;
    }
}

}  // namespace gw
