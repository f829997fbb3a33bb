// Threads: pthreads behind opaque handles.  A handle is a small heap record
// holding the pthread_t; a thread started without one is detached at once.
// Killing a thread is cancellation: the thread ends at its next
// cancellation point (a sleep, a blocking read or wait, ...), running its
// cleanup handlers, and the killer joins it.  A thread that never reaches a
// cancellation point cannot be killed; the killer waits until it does.
#include <errno.h>
#include <pthread.h>
#include <time.h>

#include <new>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/cancel.h"

namespace gw {
namespace {

struct ThreadRecord {
    pthread_t id;
};

// What the new thread runs; freed by the thread before it calls the
// routine, so that cancelling it at any time leaks nothing.
struct ThreadStart {
    GWTHREADPROC start;
    void *argument;
};

void *thread_main(void *block) {
    ThreadStart what = *static_cast<ThreadStart *>(block);
    delete static_cast<ThreadStart *>(block);
    try {
        what.start(what.argument);
    } catch (...) {
        // Cancellation (abi::__forced_unwind) must run to its end; any other
        // exception leaving a thread routine ends the process anyway.
        // The unwound frames below are dead; their redzones would trip the
        // sanitizer's clean-up at thread exit.
        forget_stack_frames(__builtin_frame_address(0));
        throw;
    }
    return nullptr;
}

void sleep_milliseconds(uint64_t milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

}  // namespace
}  // namespace gw

using namespace gw;

GWSTATUS GWProcThreadCreate(GWTHREADPROC start, void *argument, GWTHREAD *thread) {
    if (thread) *thread = nullptr;
    if (!start) return GWE_THREAD_CREATE;
    ThreadRecord *record = nullptr;
    if (thread && !(record = new (std::nothrow) ThreadRecord)) return GWE_THREAD_CREATE;
    ThreadStart *block = new (std::nothrow) ThreadStart{start, argument};
    pthread_attr_t attr;
    if (!block || pthread_attr_init(&attr) != 0) {
        delete block;
        delete record;
        return GWE_THREAD_CREATE;
    }
    if (!record) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    int failed = pthread_create(&id, &attr, thread_main, block);
    pthread_attr_destroy(&attr);
    if (failed) {
        delete block;
        delete record;
        return GWE_THREAD_CREATE;
    }
    if (record) {
        record->id = id;
        *thread = record;
    }
    return GW_OK;
}

GWSTATUS GWProcThreadWait(GWTHREAD *thread) {
    if (!thread || !*thread) return GWE_THREAD_WAIT;
    ThreadRecord *record = static_cast<ThreadRecord *>(*thread);
    if (pthread_join(record->id, nullptr) != 0) return GWE_THREAD_WAIT;
    delete record;
    *thread = nullptr;
    return GW_OK;
}

GWSTATUS GWProcThreadKill(GWTHREAD *thread) {
    if (!thread) return GWE_THREAD_KILL;
    if (!*thread) return GW_OK;
    ThreadRecord *record = static_cast<ThreadRecord *>(*thread);
    // A thread cannot join itself; refuse rather than cancel the caller.
    if (pthread_equal(record->id, pthread_self())) return GWE_THREAD_KILL;
    if (pthread_cancel(record->id) != 0) return GWE_THREAD_KILL;
    if (pthread_join(record->id, nullptr) != 0) return GWE_THREAD_KILL;
    delete record;
    *thread = nullptr;
    return GW_OK;
}

GWSTATUS GWProcThreadFree(GWTHREAD *thread) {
    if (!thread || !*thread) return GW_OK;
    ThreadRecord *record = static_cast<ThreadRecord *>(*thread);
    pthread_detach(record->id);
    delete record;
    *thread = nullptr;
    return GW_OK;
}

GWSTATUS GWProcThreadSleep(uint32_t seconds) {
    sleep_milliseconds(uint64_t(seconds) * 1000);
    return GW_OK;
}

void GWProcThreadSleepMsec(uint32_t milliseconds) { sleep_milliseconds(milliseconds); }

GWSTATUS GWKeyboardSleep(void) {
    sleep_milliseconds(250);
    return GW_OK;
}
