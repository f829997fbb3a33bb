// The field store: 256 hash chains by the handle's low 8 bits, the handle
// counter, and the holders of each field.
//
// Handles run from 1 to 0x7FFFFFFF and then start again at 1, skipping
// any handle still in use, so a handle is never 0, never negative and
// never names two fields at once.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/field_registry.h"
#include "data/field_store.h"

namespace gw {
namespace {

constexpr uint32_t kChains = 256;
constexpr uint32_t kLastHandle = 0x7FFFFFFFu;

struct Store {
    Field *chains[kChains] = {};
    uint32_t next = 1;
    bool locking = true;
    bool started = false;
    std::shared_mutex lock;
};

Store g_store;
std::atomic<FieldChangedHook> g_hook{nullptr};

// Moves on whenever a field leaves the store.  A thread remembers the last
// field it looked up together with the generation it saw; while nothing
// has left the store since, that field is still linked and is answered
// without taking the lock.  (A field that another thread is freeing at
// the same moment is being used by two threads, which is the caller's
// fault either way.)
std::atomic<uint64_t> g_generation{1};

struct LastLookup {
    GWFIELD handle = 0;
    Field *field = nullptr;
    uint64_t generation = 0;
};
thread_local LastLookup t_last;

inline uint32_t chain_of(GWFIELD h) { return static_cast<uint32_t>(h) & (kChains - 1); }

// Shared and exclusive holds of the store lock, skipped single-threaded.
class ReadHold {
public:
    ReadHold() : on_(g_store.locking) {
        if (on_) g_store.lock.lock_shared();
    }
    ~ReadHold() {
        if (on_) g_store.lock.unlock_shared();
    }
    ReadHold(const ReadHold &) = delete;
    ReadHold &operator=(const ReadHold &) = delete;

private:
    bool on_;
};

class WriteHold {
public:
    WriteHold() : on_(g_store.locking) {
        if (on_) g_store.lock.lock();
    }
    ~WriteHold() {
        if (on_) g_store.lock.unlock();
    }
    WriteHold(const WriteHold &) = delete;
    WriteHold &operator=(const WriteHold &) = delete;

private:
    bool on_;
};

Field *find_locked(GWFIELD h) {
    for (Field *f = g_store.chains[chain_of(h)]; f; f = f->next)
        if (f->handle == h) return f;
    return nullptr;
}

// Takes the record out of its chain; the caller holds the lock.
void unlink_locked(Field *f) {
    g_generation.fetch_add(1, std::memory_order_release);
    for (Field **at = &g_store.chains[chain_of(f->handle)]; *at; at = &(*at)->next)
        if (*at == f) {
            *at = f->next;
            f->next = nullptr;
            return;
        }
}

GWSTATUS grow_holders(Field *f) {
    if (f->holderCount < f->holderCapacity) return GW_OK;
    const uint32_t capacity = f->holderCapacity ? f->holderCapacity * 2 : 4;
    if (capacity < f->holderCapacity) return GWE_MEMORY;
    void *p = std::realloc(f->holders, sizeof(GWFIELDLIST) * capacity);
    if (!p) return GWE_MEMORY;
    f->holders = static_cast<GWFIELDLIST *>(p);
    f->holderCapacity = capacity;
    return GW_OK;
}

}  // namespace

Field *field_find(GWFIELD handle) {
    if (handle <= 0) return nullptr;
    LastLookup &last = t_last;
    if (last.handle == handle && last.generation == g_generation.load(std::memory_order_acquire))
        return last.field;
    Field *f;
    uint64_t generation;
    {
        ReadHold hold;
        f = find_locked(handle);
        generation = g_generation.load(std::memory_order_relaxed);  // steady under the lock
    }
    if (f) last = LastLookup{handle, f, generation};
    return f;
}

GWSTATUS field_get(GWFIELD handle, Field **out) {
    *out = nullptr;
    GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    *out = field_find(handle);
    return *out ? GW_OK : GWE_INVALID_FIELD;
}

GWSTATUS field_get_value(GWFIELD handle, uint32_t index, Field **out) {
    GWSTATUS rc = field_get(handle, out);
    if (rc == GW_OK) rc = field_check_index(*out, index);
    return rc;
}

void field_link(Field *f) {
    WriteHold hold;
    uint32_t h = g_store.next;
    // At most one field per handle can be live, and far fewer than 2^31
    // fields fit in memory, so a free handle is always found.
    while (find_locked(static_cast<GWFIELD>(h))) h = h == kLastHandle ? 1 : h + 1;
    g_store.next = h == kLastHandle ? 1 : h + 1;
    f->handle = static_cast<GWFIELD>(h);
    Field *&head = g_store.chains[chain_of(f->handle)];
    f->next = head;
    head = f;
}

bool field_free_unheld(GWFIELD handle) {
    if (handle <= 0) return false;
    Field *f;
    {
        WriteHold hold;
        f = find_locked(handle);
        if (!f || f->refs != 0) return false;
        unlink_locked(f);
    }
    field_destroy(f);
    return true;
}

void field_mark_changed(const Field *f) {
    const FieldChangedHook hook = g_hook.load(std::memory_order_acquire);
    if (!hook) return;
    // The holders are copied out first: the hook enters the fieldlist store,
    // which itself takes this store's lock when it holds or releases fields.
    GWFIELDLIST few[8];
    std::vector<GWFIELDLIST> many;
    const GWFIELDLIST *holders = few;
    uint32_t n;
    {
        ReadHold hold;
        n = f->holderCount;
        if (n > 8) {
            many.assign(f->holders, f->holders + n);
            holders = many.data();
        } else {
            for (uint32_t i = 0; i < n; ++i) few[i] = f->holders[i];
        }
    }
    for (uint32_t i = 0; i < n; ++i) hook(holders[i]);
}

void field_store_set_next_handle(uint32_t next) {
    WriteHold hold;
    g_store.next = (next == 0 || next > kLastHandle) ? 1 : next;
}

GWSTATUS field_store_start(bool singleThreaded) {
    if (g_store.started) return GWE_NOT_INITIALISED;
    for (Field *&head : g_store.chains) head = nullptr;
    g_store.next = 1;
    g_store.locking = !singleThreaded;
    g_store.started = true;
    return GW_OK;
}

void field_store_stop() {
    if (!g_store.started) return;
    {
        WriteHold hold;
        g_generation.fetch_add(1, std::memory_order_release);
        for (Field *&head : g_store.chains) {
            while (Field *f = head) {
                head = f->next;
                field_destroy(f);
            }
        }
        g_store.started = false;
    }
    g_hook.store(nullptr, std::memory_order_release);
}

GWSTATUS field_hold(GWFIELD field, GWFIELDLIST holder) {
    if (field <= 0) return GWE_INVALID_FIELD;
    WriteHold hold;
    Field *f = find_locked(field);
    if (!f) return GWE_INVALID_FIELD;
    const GWSTATUS rc = grow_holders(f);
    if (rc != GW_OK) return rc;
    f->holders[f->holderCount++] = holder;
    ++f->refs;
    return GW_OK;
}

void field_release(GWFIELD field, GWFIELDLIST holder) {
    if (field <= 0) return;
    Field *f;
    {
        WriteHold hold;
        f = find_locked(field);
        if (!f) return;
        uint32_t i = f->holderCount;
        while (i > 0 && f->holders[i - 1] != holder) --i;
        if (i == 0) return;
        for (; i < f->holderCount; ++i) f->holders[i - 1] = f->holders[i];
        --f->holderCount;
        if (--f->refs != 0) return;
        unlink_locked(f);
    }
    field_destroy(f);
}

void field_set_changed_hook(FieldChangedHook hook) {
    g_hook.store(hook, std::memory_order_release);
}

}  // namespace gw
