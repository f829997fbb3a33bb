// Read/write locks between processes: a named mutex (name, number) guards
// the counts, which live beside it in its shared segment; the readers event
// (number + 1) and the writer event (number + 2) tell waiters when to look
// again.  A waiter resets its event under the mutex before it waits, and
// every step that may let waiters go on signals under the mutex, so a
// waiter sleeps until there is something to see instead of polling.
// The record's counts mirror the shared ones as of the caller's last step.
#include <cstring>

#include "core/codes.h"
#include "plat/named_mutex.h"

namespace gw {
namespace {

void clear(GWRWLOCK *lock) { std::memset(lock, 0, sizeof *lock); }

void close_parts(GWRWLOCK *lock) {
    GWProcMutexClose(&lock->mutex);
    GWProcEventClose(&lock->readersEvent);
    GWProcEventClose(&lock->writerEvent);
    clear(lock);
}

// Waits for the event with the mutex released; the caller holds the mutex
// and has seen that it must wait.
void wait_for(GWRWLOCK *lock, GWEVENT *event) {
    GWProcEventReset(event);
    GWProcEventWait(&lock->mutex, event, 1);
}

// Runs one step under the lock's mutex; the step answers whether it was a
// proper use of the lock.  1 when it was, else 0.
template <typename Step>
int locked(GWRWLOCK *lock, Step step) {
    RWCounts *counts = lock ? mutex_rw_counts(&lock->mutex) : nullptr;
    if (!counts || !GWProcMutexRequest(&lock->mutex, 1)) return 0;
    const bool done = step(*counts);
    lock->readers = counts->readers;
    lock->waitingWriters = counts->waitingWriters;
    GWProcMutexRelease(&lock->mutex);
    return done ? 1 : 0;
}

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWProcRWCreate(const char *name, uint32_t number, GWRWLOCK *lock) {
    if (!lock) return GWE_RWLOCK_CREATE;
    clear(lock);
    if (!name || GWProcMutexCreate(name, number, 0, &lock->mutex) != GW_OK ||
        GWProcEventCreate(name, number + 1, 1, &lock->readersEvent) != GW_OK ||
        GWProcEventCreate(name, number + 2, 1, &lock->writerEvent) != GW_OK) {
        close_parts(lock);
        return GWE_RWLOCK_CREATE;
    }
    locked(lock, [](RWCounts &) { return true; });
    return GW_OK;
}

GWAPI GWSTATUS GWProcRWOpen(GWRWLOCK *creator, const char *name, uint32_t number,
                            GWRWLOCK *lock) {
    if (lock) clear(lock);
    if (!creator || !name || !lock) return GWE_RWLOCK_OPEN;
    GWSTATUS status = GWProcMutexOpen(name, number, &lock->mutex);
    if (status == GW_OK) status = GWProcEventOpen(name, number + 1, &lock->readersEvent);
    if (status == GW_OK) status = GWProcEventOpen(name, number + 2, &lock->writerEvent);
    if (status != GW_OK) {
        close_parts(lock);
        return status;
    }
    // The counts are shared by name; the creating record is only referred to.
    lock->creator = creator;
    locked(lock, [](RWCounts &) { return true; });
    return GW_OK;
}

GWAPI int GWProcRWWaitToRead(GWRWLOCK *lock) {
    return locked(lock, [lock](RWCounts &counts) {
        while (counts.readers < 0 || counts.waitingWriters > 0) wait_for(lock, &lock->readersEvent);
        ++counts.readers;
        return true;
    });
}

GWAPI int GWProcRWWaitToWrite(GWRWLOCK *lock) {
    return locked(lock, [lock](RWCounts &counts) {
        while (counts.readers != 0) {
            ++counts.waitingWriters;
            wait_for(lock, &lock->writerEvent);
            --counts.waitingWriters;
        }
        counts.readers = -1;
        return true;
    });
}

GWAPI int GWProcRWDoneReading(GWRWLOCK *lock) {
    return locked(lock, [lock](RWCounts &counts) {
        if (counts.readers <= 0) return false;  // not reading: leave the counts alone
        if (--counts.readers == 0 && counts.waitingWriters > 0)
            GWProcEventSignal(&lock->writerEvent);
        return true;
    });
}

GWAPI int GWProcRWDoneWriting(GWRWLOCK *lock) {
    return locked(lock, [lock](RWCounts &counts) {
        if (counts.readers != -1) return false;  // not writing: leave the counts alone
        counts.readers = 0;
        GWProcEventSignal(counts.waitingWriters > 0 ? &lock->writerEvent : &lock->readersEvent);
        return true;
    });
}

GWAPI GWSTATUS GWProcRWClose(GWRWLOCK *lock) {
    if (lock) close_parts(lock);
    return GW_OK;
}

}  // extern "C"
