// Named mutexes between processes.  A holder that ends without releasing
// leaves the mutex to the next requester (robust mutex), as a Windows mutex
// is abandoned.  The mutex is re-entrant for the holding thread.
//
// The system keeps a held robust mutex on a list of the holding thread, by
// address, and walks that list when the thread ends to mark the mutex
// abandoned.  The segment therefore stays mapped while a thread of this
// process holds the mutex, whoever closes the records meanwhile.
#include "plat/named_mutex.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "common/codes.h"
#include "plat/named_segment.h"
#include "plat/shared_mutex.h"
#include "plat/sync_object.h"

namespace gw {
namespace {

struct MutexState {
    pthread_mutex_t mutex;
    // Thread holding the mutex (thread ids are unique between processes)
    // and its process; 0 when free.  Written only by the holder.
    pid_t holder;
    pid_t holderProcess;
    uint32_t depth;  // entries of the holder
    RWCounts rw;
};

pid_t holder_of(const MutexState *state) {
    return __atomic_load_n(&state->holder, __ATOMIC_RELAXED);
}

void set_holder(MutexState *state, pid_t holder, pid_t process) {
    __atomic_store_n(&state->holder, holder, __ATOMIC_RELAXED);
    state->holderProcess = process;
}

struct Creation {
    bool owned;       // asked to be taken at once
    bool took = false;  // a new mutex was built and taken
};

bool init_mutex(void *payload, void *context) {
    auto *state = static_cast<MutexState *>(payload);
    auto *creation = static_cast<Creation *>(context);
    if (!shared_mutex_init(&state->mutex, true)) return false;
    if (creation->owned) {
        // Owned before any other process can see it, so it cannot be busy.
        if (pthread_mutex_trylock(&state->mutex) != 0) return false;
        set_holder(state, gettid(), getpid());
        state->depth = 1;
        creation->took = true;
    }
    return true;
}

const SyncObjectType kMutexType = {kMutexSegment, sizeof(MutexState), init_mutex,
                                   GWE_MUTEX_CREATE, GWE_MUTEX_OPEN};

// One release by the holding thread; false when the caller does not hold it.
bool release(const SegmentUse &use, MutexState *state) {
    if (holder_of(state) != gettid()) return false;
    if (--state->depth == 0) {
        set_holder(state, 0, 0);
        // Before the unlock: a thread of this process taking it next keeps
        // the mapping again.
        use.keep_mapped(false);
    }
    return pthread_mutex_unlock(&state->mutex) == 0;
}

// Whether a live thread of this process holds the mutex (a thread that
// ended holding it has left it to the next requester).
bool held_here(const MutexState *state) {
    const pid_t holder = holder_of(state);
    return holder != 0 && state->holderProcess == getpid() &&
           syscall(SYS_tgkill, getpid(), holder, 0) == 0;
}

}  // namespace

RWCounts *mutex_rw_counts(void *state) { return &static_cast<MutexState *>(state)->rw; }

RWCounts *mutex_rw_counts(const GWMUTEX *mutex) {
    if (!mutex) return nullptr;
    SegmentUse use(mutex->handle, mutex->reserved);
    return use ? mutex_rw_counts(use.payload()) : nullptr;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWProcMutexCreate(const char *name, uint32_t number, int initiallyOwned,
                                 GWMUTEX *mutex) {
    if (!mutex) return GWE_MUTEX_CREATE;
    // An existing mutex is joined and not taken, whatever initiallyOwned says.
    Creation creation{initiallyOwned != 0};
    const GWSTATUS status =
        sync_object_create(kMutexType, name, number, &creation, &mutex->handle, &mutex->reserved);
    if (status == GW_OK && creation.took) {
        SegmentUse use(mutex->handle, mutex->reserved);
        if (use) use.keep_mapped(true);
    }
    return status;
}

GWAPI GWSTATUS GWProcMutexOpen(const char *name, uint32_t number, GWMUTEX *mutex) {
    if (!mutex) return GWE_MUTEX_OPEN;
    return sync_object_open(kMutexType, name, number, &mutex->handle, &mutex->reserved);
}

GWAPI int GWProcMutexRequest(GWMUTEX *mutex, int wait) {
    if (!mutex) return 0;
    SegmentUse use(mutex->handle, mutex->reserved);
    if (!use) return 0;
    auto *state = static_cast<MutexState *>(use.payload());
    const pid_t self = gettid();
    switch (shared_mutex_lock(&state->mutex, wait != 0)) {
    case SharedLock::Acquired:
        if (holder_of(state) == self) {
            ++state->depth;
            return 1;
        }
        break;
    case SharedLock::Recovered:
        break;  // the holder ended: its entries were its own
    default:
        return 0;
    }
    set_holder(state, self, getpid());
    state->depth = 1;
    use.keep_mapped(true);
    return 1;
}

GWAPI int GWProcMutexRelease(GWMUTEX *mutex) {
    if (!mutex) return 0;
    SegmentUse use(mutex->handle, mutex->reserved);
    if (!use) return 0;
    return release(use, static_cast<MutexState *>(use.payload())) ? 1 : 0;
}

GWAPI GWSTATUS GWProcMutexClose(GWMUTEX *mutex) {
    if (!mutex) return GW_OK;
    {
        // A thread giving up the process's last record of a mutex it holds
        // could never release it again: it releases it first.
        SegmentUse use(mutex->handle, mutex->reserved);
        if (use && use.last_hold()) {
            auto *state = static_cast<MutexState *>(use.payload());
            while (holder_of(state) == gettid() && release(use, state)) {
            }
            // Another live thread holding it keeps it mapped until its
            // release; one that ended holding it no longer needs it.
            if (!held_here(state)) use.keep_mapped(false);
        }
    }
    segment_close(&mutex->handle, &mutex->reserved);
    return GW_OK;
}

}  // extern "C"
