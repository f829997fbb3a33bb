// Manual-reset events, named (between processes) or unnamed (shared with
// forked children).  The state is one 32-bit word in a segment and
// waiters sleep on it with a futex: nothing about a waiter is recorded in
// the event, so a waiter that dies cannot leave it unusable, as it can a
// process-shared condition variable.
#include "plat/event.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "common/codes.h"
#include "plat/named_segment.h"
#include "plat/sync_object.h"

namespace gw {
namespace {

struct EventState {
    uint32_t signalled;  // 1 signalled, 0 reset
};

bool init_event(void *payload, void *context) {
    static_cast<EventState *>(payload)->signalled = *static_cast<const bool *>(context) ? 1 : 0;
    return true;
}

const SyncObjectType kEventType = {kEventSegment, sizeof(EventState), init_event,
                                   GWE_EVENT_CREATE, GWE_EVENT_OPEN};

EventState *state_of(const SegmentUse &use) { return static_cast<EventState *>(use.payload()); }

bool wait_signalled(EventState *state, bool wait) {
    while (__atomic_load_n(&state->signalled, __ATOMIC_ACQUIRE) == 0) {
        if (!wait || !word_wait(&state->signalled, 0, -1)) return false;
    }
    return true;
}

}  // namespace

// Without a private futex flag the kernel keys the wait by the page, so it
// meets wakers in every process that maps the word.
bool word_wait(uint32_t *word, uint32_t seen, int timeoutMs) {
    timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    if (syscall(SYS_futex, word, FUTEX_WAIT, seen, timeoutMs < 0 ? nullptr : &limit, nullptr, 0) ==
        0)
        return true;
    return errno == EAGAIN || errno == EINTR || errno == ETIMEDOUT;
}

void word_wake(uint32_t *word) { syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0); }

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWProcEventCreate(const char *name, uint32_t number, int signalled,
                                 GWEVENT *event) {
    if (!event) return GWE_EVENT_CREATE;
    // An existing event is joined in the state it is in.
    bool initial = signalled != 0;
    return sync_object_create(kEventType, name, number, &initial, &event->handle,
                              &event->reserved);
}

GWAPI GWSTATUS GWProcEventOpen(const char *name, uint32_t number, GWEVENT *event) {
    if (!event) return GWE_EVENT_OPEN;
    return sync_object_open(kEventType, name, number, &event->handle, &event->reserved);
}

GWAPI int GWProcEventSignal(GWEVENT *event) {
    if (!event) return 0;
    SegmentUse use(event->handle, event->reserved);
    if (!use) return 0;
    __atomic_store_n(&state_of(use)->signalled, 1u, __ATOMIC_RELEASE);
    word_wake(&state_of(use)->signalled);
    return 1;
}

GWAPI int GWProcEventReset(GWEVENT *event) {
    if (!event) return 0;
    SegmentUse use(event->handle, event->reserved);
    if (!use) return 0;
    __atomic_store_n(&state_of(use)->signalled, 0u, __ATOMIC_RELEASE);
    return 1;
}

GWAPI int GWProcEventWait(GWMUTEX *mutex, GWEVENT *event, int wait) {
    if (!event) return 0;
    // The event stays mapped while this thread sleeps on it, whoever closes it.
    SegmentUse use(event->handle, event->reserved);
    if (!use) return 0;
    if (mutex) GWProcMutexRelease(mutex);
    const bool signalled = wait_signalled(state_of(use), wait != 0);
    if (mutex) GWProcMutexRequest(mutex, 1);
    return signalled ? 1 : 0;
}

GWAPI GWSTATUS GWProcEventClose(GWEVENT *event) {
    if (event) segment_close(&event->handle, &event->reserved);
    return GW_OK;
}

}  // extern "C"
