// Pool handles: their numbers from the session's pool handle counter and
// the 16-bucket table they live in, each chain sorted by handle number.
#include <new>

#include "common/codes.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/pool_state.h"

namespace gw {
namespace {

// Compared as unsigned numbers: from 0x80000001 up the top bit is set, which is what makes the
// signed handle negative.
constexpr uint32_t kFirstNumber = 0x80000001u;
constexpr uint32_t kNumberAfterWrap = 0x88000001u;

PoolHandle *&bucket(GWCONNECTION handle) {
    // The low four bits pick the chain, so 0x80000012 goes to bucket 2.
    return pool_state().handles[static_cast<uint32_t>(handle) & 0xF];
}

// The next number from the counter.  When the counter wraps it restarts
// at 0x88000001, and from then on numbers still in use are passed over.
GWCONNECTION next_number() {
    GlobalState *s = state();
    PoolState &st = pool_state();
    for (;;) {
        const uint32_t n = s->poolHandleCounter;
        s->poolHandleCounter = n + 1;
        if (s->poolHandleCounter == 0) {
            s->poolHandleCounter = kNumberAfterWrap;
            st.handlesWrapped = true;
        }
        if (n < kFirstNumber) continue;  // only negative handles are pool handles
        const GWCONNECTION handle = static_cast<GWCONNECTION>(n);
        // Until the first wrap no number can repeat, so the table search is skipped; 0xFFFFFFFF is
        // the first number checked, as taking it wraps the counter.
        if (!st.handlesWrapped || !pool_handle_find(handle)) return handle;
    }
}

bool number_before(GWCONNECTION a, GWCONNECTION b) {
    return static_cast<uint32_t>(a) < static_cast<uint32_t>(b);
}

}  // namespace

// Takes no lock itself: the caller holds the pool lock. The walk ends at the first larger number,
// so it relies on the chains staying sorted.
PoolHandle *pool_handle_find(GWCONNECTION handle) {
    for (PoolHandle *h = bucket(handle); h && !number_before(handle, h->handle); h = h->next)
        if (h->handle == handle) return h;
    return nullptr;
}

GWSTATUS pool_handle_create(Pool *pool, uint32_t flags, PoolHandle **out) {
    *out = nullptr;
    PoolHandle *h = new (std::nothrow) PoolHandle;
    if (!h) return GWE_MEMORY;
    try {
        // Both vectors run parallel to the pool's properties, so one index serves all three. They
        // are sized before the handle is linked, so a failed allocation leaves the table untouched
        // and uses up no number.
        h->values.assign(pool->properties.size(), 0);
        h->set.assign(pool->properties.size(), 0);
    } catch (const std::bad_alloc &) {
        delete h;
        return GWE_MEMORY;
    }
    h->pool = pool;
    h->flags = flags;
    h->handle = next_number();
    // Walking the links rather than the handles lets an insertion at the head work like any other:
    // 0x80000011 goes between 0x80000001 and 0x80000021.
    PoolHandle **link = &bucket(h->handle);
    while (*link && number_before((*link)->handle, h->handle)) link = &(*link)->next;
    h->next = *link;
    *link = h;
    *out = h;
    return GW_OK;
}

// An attached connection is not touched here, so the caller must have detached it or noted it
// first, as pool_release and pool_handles_clear do.
void pool_handle_forget(PoolHandle *h) {
    for (PoolHandle **link = &bucket(h->handle); *link; link = &(*link)->next) {
        if (*link != h) continue;
        *link = h->next;
        break;
    }
    for (GWFIELD f : h->values) GWFieldFree(f);
    password_wipe(&h->password);
    delete h;
}

void pool_handles_clear(std::vector<Connection *> &orphans) {
    // The head is taken by reference because pool_handle_forget unlinks through the same bucket
    // slot, which moves the loop on to the next handle.
    for (PoolHandle *&head : pool_state().handles) {
        while (PoolHandle *h = head) {
            // A connection without a held record is known only to its handle and would be lost
            // with it; a held one is still listed by its pool.
            if (h->attached && !h->held) orphans.push_back(h->attached);
            pool_handle_forget(h);
        }
    }
}

bool pool_handle_exists(GWCONNECTION handle) {
    LockGuard guard(pool_lock());
    return pool_handle_find(handle) != nullptr;
}

// The lock covers the lookup only, not later use of the returned connection.
Connection *pool_resolve(GWCONNECTION handle) {
    LockGuard guard(pool_lock());
    const PoolHandle *h = pool_handle_find(handle);
    return h ? h->attached : nullptr;
}

GWSTATUS pool_lookup(GWCONNECTION handle, Connection **out) {
    LockGuard guard(pool_lock());
    const PoolHandle *h = pool_handle_find(handle);
    *out = h ? h->attached : nullptr;
    if (!h) return GWE_INVALID_CONNECTION;
    return *out ? GW_OK : GWE_NOT_CONNECTED;
}

Connection *pool_property_owner(GWCONNECTION handle) {
    LockGuard guard(pool_lock());
    const PoolHandle *h = pool_handle_find(handle);
    if (!h) return nullptr;
    return h->attached ? h->attached : h->pool->templateConnection;
}

}  // namespace gw
