// Named mutexes between processes.  A holder that ends without releasing
// leaves the mutex to the next requester (robust mutex), as a Windows mutex
// is abandoned.  The mutex is re-entrant for the holding thread.
#include "plat/named_mutex.h"

#include <unistd.h>

#include "core/codes.h"
#include "plat/named_object.h"
#include "plat/shared_mutex.h"

namespace gw {
namespace {

constexpr char kMutexKind[] = "mtx";

struct MutexState {
    pthread_mutex_t mutex;
    // Thread holding the mutex (thread ids are unique between processes),
    // 0 when free; written only by the holder.
    pid_t holder;
    uint32_t depth;      // entries of the holder
    void *holderMapping;  // where the holder locked it, in the holder's process
    RWCounts rw;
};

SharedObject *object_of(const GWMUTEX *mutex) {
    return mutex ? static_cast<SharedObject *>(mutex->handle) : nullptr;
}

MutexState *state_of(const GWMUTEX *mutex) {
    return static_cast<MutexState *>(shared_object_payload(object_of(mutex)));
}

pid_t holder_of(const MutexState *state) { return __atomic_load_n(&state->holder, __ATOMIC_RELAXED); }

void set_holder(MutexState *state, pid_t holder) {
    __atomic_store_n(&state->holder, holder, __ATOMIC_RELAXED);
}

bool init_mutex(void *payload, void *context) {
    auto *state = static_cast<MutexState *>(payload);
    if (!shared_mutex_init(&state->mutex, true)) return false;
    if (*static_cast<const bool *>(context)) {
        // Owned before any other process can see it.
        if (pthread_mutex_lock(&state->mutex) != 0) return false;
        set_holder(state, gettid());
        state->depth = 1;
        state->holderMapping = state;
    }
    return true;
}

void clear(GWMUTEX *mutex) {
    mutex->handle = nullptr;
    mutex->reserved = 0;
}

}  // namespace

RWCounts *mutex_rw_counts(const GWMUTEX *mutex) {
    MutexState *state = state_of(mutex);
    return state ? &state->rw : nullptr;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWProcMutexCreate(const char *name, uint32_t number, int initiallyOwned,
                                 GWMUTEX *mutex) {
    if (!mutex) return GWE_MUTEX_CREATE;
    clear(mutex);
    SegmentName segment;
    if (!segment_name(kMutexKind, name, number, segment)) return GWE_MUTEX_CREATE;
    // An existing mutex is opened and not taken, whatever initiallyOwned says.
    bool owned = initiallyOwned != 0;
    mutex->handle = shared_object_create(segment, sizeof(MutexState), init_mutex, &owned, nullptr);
    return mutex->handle ? GW_OK : GWE_MUTEX_CREATE;
}

GWAPI GWSTATUS GWProcMutexOpen(const char *name, uint32_t number, GWMUTEX *mutex) {
    if (!mutex) return GWE_MUTEX_OPEN;
    clear(mutex);
    SegmentName segment;
    if (!segment_name(kMutexKind, name, number, segment)) return GWE_MUTEX_OPEN;
    mutex->handle = shared_object_open(segment, sizeof(MutexState));
    return mutex->handle ? GW_OK : GWE_MUTEX_OPEN;
}

GWAPI int GWProcMutexRequest(GWMUTEX *mutex, int wait) {
    MutexState *state = state_of(mutex);
    if (!state) return 0;
    const pid_t self = gettid();
    switch (shared_mutex_lock(&state->mutex, wait != 0)) {
    case SharedLock::Acquired:
        if (holder_of(state) == self) {
            ++state->depth;
            return 1;
        }
        break;
    case SharedLock::Recovered:
        break;  // the holder ended: the entries were its own
    default:
        return 0;
    }
    set_holder(state, self);
    state->depth = 1;
    state->holderMapping = state;
    return 1;
}

GWAPI int GWProcMutexRelease(GWMUTEX *mutex) {
    MutexState *state = state_of(mutex);
    if (!state || holder_of(state) != gettid()) return 0;
    if (--state->depth == 0) {
        set_holder(state, 0);
        state->holderMapping = nullptr;
    }
    return pthread_mutex_unlock(&state->mutex) == 0 ? 1 : 0;
}

GWAPI GWSTATUS GWProcMutexClose(GWMUTEX *mutex) {
    if (!mutex) return GW_OK;
    MutexState *state = state_of(mutex);
    // A held robust mutex is on the holding thread's list by the address it
    // was locked at; that entry must not outlive the mapping, so a thread
    // closing the handle it holds the mutex through releases it first.
    if (state && holder_of(state) == gettid() && state->holderMapping == state) {
        for (uint32_t entries = state->depth; entries > 0; --entries) GWProcMutexRelease(mutex);
    }
    shared_object_close(object_of(mutex));
    clear(mutex);
    return GW_OK;
}

}  // extern "C"
