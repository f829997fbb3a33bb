// The fieldlist store: 32 chains of records, the handle counter and the
// sequence counter, behind one reader/writer lock.  Handle lookups read
// the chains under the shared side, so they stay safe while other threads
// link and unlink other lists.
#include "data/fieldlist_store.h"

#include <mutex>
#include <new>
#include <shared_mutex>

#include "common/codes.h"
#include "data/data_state.h"
#include "data/field_store.h"

namespace gw {
namespace {

constexpr uint32_t kChains = 32;

struct Store {
    std::shared_mutex lock;
    bool locking = true;      // false in single-threaded mode
    FieldList *chains[kChains] = {};
    uint32_t nextHandle = 1;
    std::atomic<uint32_t> sequence{1};
};

Store g_store;

uint32_t chain_of(GWFIELDLIST handle) { return static_cast<uint32_t>(handle) & (kChains - 1); }

FieldList *find_locked(GWFIELDLIST handle) {
    for (FieldList *l = g_store.chains[chain_of(handle)]; l; l = l->next)
        if (l->handle == handle) return l;
    return nullptr;
}

class ReadGuard {
public:
    ReadGuard() : on_(g_store.locking) {
        if (on_) g_store.lock.lock_shared();
    }
    ~ReadGuard() {
        if (on_) g_store.lock.unlock_shared();
    }
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;

private:
    bool on_;
};

class WriteGuard {
public:
    WriteGuard() : on_(g_store.locking) {
        if (on_) g_store.lock.lock();
    }
    ~WriteGuard() {
        if (on_) g_store.lock.unlock();
    }
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

private:
    bool on_;
};

// A held field's flags, codes or properties changed.  The mark is set
// under the shared lock, so the list cannot be unlinked and freed meanwhile.
void on_field_changed(GWFIELDLIST holder) {
    ReadGuard guard;
    if (FieldList *l = find_locked(holder)) l->changed.store(true, std::memory_order_relaxed);
}

// Unlinks a record; null when the handle is unknown.
FieldList *unlink(GWFIELDLIST handle) {
    WriteGuard guard;
    for (FieldList **p = &g_store.chains[chain_of(handle)]; *p; p = &(*p)->next) {
        if ((*p)->handle == handle) {
            FieldList *l = *p;
            *p = l->next;
            l->next = nullptr;
            return l;
        }
    }
    return nullptr;
}

}  // namespace

uint32_t fieldlist_grown_capacity(uint32_t capacity) {
    return capacity <= 100 ? capacity * 2 : capacity + 100;
}

GWSTATUS fieldlist_store_start(bool singleThreaded) {
    g_store.locking = !singleThreaded;
    for (FieldList *&c : g_store.chains) c = nullptr;
    g_store.nextHandle = 1;
    g_store.sequence.store(1);
    field_set_changed_hook(on_field_changed);
    return GW_OK;
}

void fieldlist_store_stop() {
    for (uint32_t c = 0; c < kChains; ++c) {
        while (FieldList *l = g_store.chains[c]) {
            g_store.chains[c] = l->next;
            l->next = nullptr;
            fieldlist_delete(l);
        }
    }
    field_set_changed_hook(nullptr);
}

FieldList *fieldlist_new(GWINT recordCount, uint32_t defaultFlags) {
    FieldList *l = new (std::nothrow) FieldList;
    if (!l) return nullptr;
    try {
        l->recordCount = recordCount;
        l->hasFields = recordCount > 0;
        l->defaultFlags = defaultFlags & 0x00FFFFFFu;
        l->capacity = kInitialSlotCapacity;
        if (l->hasFields) l->fields.reserve(l->capacity);
        l->columns.emplace_back();
        l->columns[0].names.reserve(l->capacity);
    } catch (const std::bad_alloc &) {
        delete l;
        return nullptr;
    }
    return l;
}

void fieldlist_link(FieldList *list) {
    WriteGuard guard;
    // Skip 0 and handles still in use once the counter has come round.
    GWFIELDLIST h;
    do {
        h = static_cast<GWFIELDLIST>(g_store.nextHandle++);
    } while (h == 0 || find_locked(h));
    list->handle = h;
    FieldList *&head = g_store.chains[chain_of(h)];
    list->next = head;
    head = list;
}

FieldList *fieldlist_find(GWFIELDLIST handle) {
    ReadGuard guard;
    return find_locked(handle);
}

GWSTATUS fieldlist_get(GWFIELDLIST handle, FieldList **list) {
    *list = nullptr;
    const GWSTATUS rc = require_initialised();
    if (rc != GW_OK) return rc;
    *list = fieldlist_find(handle);
    return *list ? GW_OK : GWE_INVALID_FIELDLIST;
}

void fieldlist_delete(FieldList *list) {
    if (!list) return;
    // Fields first: releasing may free a field, which never calls back into
    // this list (its holder entry is gone by then).
    for (GWFIELD f : list->fields)
        if (f) field_release(f, list->handle);
    for (NameColumn &c : list->columns)
        for (GWSTREAM &n : c.names) GWStreamFreeBuffer(&n);
    delete list;
}

GWSTATUS fieldlist_destroy(GWFIELDLIST handle) {
    FieldList *l = unlink(handle);
    if (!l) return GWE_INVALID_FIELDLIST;
    fieldlist_delete(l);
    return GW_OK;
}

uint32_t fieldlist_next_sequence() {
    uint32_t s = g_store.sequence.fetch_add(1, std::memory_order_relaxed);
    if (s == 0) s = g_store.sequence.fetch_add(1, std::memory_order_relaxed);
    return s;
}

}  // namespace gw
