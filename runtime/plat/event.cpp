// Manual-reset events, named (between processes) or unnamed (shared with
// forked children).  The state is one 32-bit word in a shared object and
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

#include "core/codes.h"
#include "plat/named_object.h"

namespace gw {
namespace {

constexpr char kEventKind[] = "evt";

struct EventState {
    uint32_t signalled;  // 1 signalled, 0 reset
};

SharedObject *object_of(const GWEVENT *event) {
    return event ? static_cast<SharedObject *>(event->handle) : nullptr;
}

EventState *state_of(const GWEVENT *event) {
    return static_cast<EventState *>(shared_object_payload(object_of(event)));
}

bool init_event(void *payload, void *context) {
    static_cast<EventState *>(payload)->signalled = *static_cast<const bool *>(context) ? 1 : 0;
    return true;
}

bool wait_signalled(EventState *state, bool wait) {
    while (__atomic_load_n(&state->signalled, __ATOMIC_ACQUIRE) == 0) {
        if (!wait || !word_wait(&state->signalled, 0, -1)) return false;
    }
    return true;
}

void clear(GWEVENT *event) {
    event->handle = nullptr;
    event->reserved = 0;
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
    clear(event);
    bool initial = signalled != 0;
    if (!name) {
        event->handle = shared_object_anonymous(sizeof(EventState), init_event, &initial);
    } else {
        SegmentName segment;
        if (!segment_name(kEventKind, name, number, segment)) return GWE_EVENT_CREATE;
        // An existing event is opened in the state it is in.
        event->handle =
            shared_object_create(segment, sizeof(EventState), init_event, &initial, nullptr);
    }
    return event->handle ? GW_OK : GWE_EVENT_CREATE;
}

GWAPI GWSTATUS GWProcEventOpen(const char *name, uint32_t number, GWEVENT *event) {
    if (!event) return GWE_EVENT_OPEN;
    clear(event);
    if (!name) return GWE_EVENT_OPEN;
    SegmentName segment;
    if (!segment_name(kEventKind, name, number, segment)) return GWE_EVENT_CREATE;
    event->handle = shared_object_open(segment, sizeof(EventState));
    return event->handle ? GW_OK : GWE_EVENT_OPEN;
}

GWAPI int GWProcEventSignal(GWEVENT *event) {
    EventState *state = state_of(event);
    if (!state) return 0;
    __atomic_store_n(&state->signalled, 1u, __ATOMIC_RELEASE);
    word_wake(&state->signalled);
    return 1;
}

GWAPI int GWProcEventReset(GWEVENT *event) {
    EventState *state = state_of(event);
    if (!state) return 0;
    __atomic_store_n(&state->signalled, 0u, __ATOMIC_RELEASE);
    return 1;
}

GWAPI int GWProcEventWait(GWMUTEX *mutex, GWEVENT *event, int wait) {
    EventState *state = state_of(event);
    if (!state) return 0;
    if (mutex) GWProcMutexRelease(mutex);
    const bool signalled = wait_signalled(state, wait != 0);
    if (mutex) GWProcMutexRequest(mutex, 1);
    return signalled ? 1 : 0;
}

GWAPI GWSTATUS GWProcEventClose(GWEVENT *event) {
    if (!event) return GW_OK;
    shared_object_close(object_of(event));
    clear(event);
    return GW_OK;
}

}  // extern "C"
