// Read/write locks between processes: a named mutex (name, number) guards
// the counts, which live beside it in its shared segment, with the readers
// event (number + 1) and the writer event (number + 2).
//
// The events are signalled when readers or a writer may go on and never
// reset.  Waiters do not sleep on them: lock n's writer event is lock
// n + 1's readers event, and a waiter of one lock resetting it could take
// a wake-up meant for a waiter of the other.  Instead a waiter notes the
// lock's wake sequence under the mutex and sleeps until it changes (every
// step that may let waiters go on changes it under the mutex), for at most
// kRecheckMs, and then looks at the counts again.  No wake-up can be lost,
// whatever else shares the names, and a waker that ends between changing
// the sequence and waking costs a waiter at most kRecheckMs.
// The record's counts mirror the shared ones as of the caller's last step.
#include <cstring>

#include "common/codes.h"
#include "plat/event.h"
#include "plat/named_mutex.h"
#include "plat/named_segment.h"

namespace gw {
namespace {

void clear(GWRWLOCK *lock) { std::memset(lock, 0, sizeof *lock); }

void close_parts(GWRWLOCK *lock) {
    GWProcMutexClose(&lock->mutex);
    GWProcEventClose(&lock->readersEvent);
    GWProcEventClose(&lock->writerEvent);
    clear(lock);
}

constexpr int kRecheckMs = 10;  // longest sleep before a waiter looks again

// Sleeps with the mutex released until a step may have let the caller go
// on, or for at most kRecheckMs; the caller holds the mutex, has seen that
// it must wait and looks at the counts again afterwards.
void wait_for_step(GWRWLOCK *lock, RWCounts &counts) {
    const uint32_t seen = counts.wakes;
    GWProcMutexRelease(&lock->mutex);
    word_wait(&counts.wakes, seen, kRecheckMs);
    GWProcMutexRequest(&lock->mutex, 1);
}

// Lets the waiters look again; the caller holds the mutex.  The event is
// signalled for whoever else watches it.
void let_waiters_on(RWCounts &counts, GWEVENT *event) {
    GWProcEventSignal(event);
    __atomic_store_n(&counts.wakes, counts.wakes + 1, __ATOMIC_RELAXED);
    if (counts.waitingReaders > 0 || counts.waitingWriters > 0) word_wake(&counts.wakes);
}

// Runs one step under the lock's mutex; the step answers whether it was a
// proper use of the lock.  1 when it was, else 0.
template <typename Step>
int locked(GWRWLOCK *lock, Step step) {
    if (!lock) return 0;
    // The counts stay mapped while this thread sleeps on them, whoever closes the lock.
    SegmentUse use(lock->mutex.handle, lock->mutex.reserved);
    if (!use || !GWProcMutexRequest(&lock->mutex, 1)) return 0;
    RWCounts *counts = mutex_rw_counts(use.payload());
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
    // Without a text all three parts are unnamed, the lock shared only with
    // the processes forked afterwards; the numbers alone name nothing.
    if (name && !*name) name = nullptr;
    if (GWProcMutexCreate(name, number, 0, &lock->mutex) != GW_OK ||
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
    if (!creator || !name || !*name || !lock) return GWE_RWLOCK_OPEN;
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
        while (counts.readers < 0 || counts.waitingWriters > 0) {
            ++counts.waitingReaders;
            wait_for_step(lock, counts);
            --counts.waitingReaders;
        }
        ++counts.readers;
        return true;
    });
}

GWAPI int GWProcRWWaitToWrite(GWRWLOCK *lock) {
    return locked(lock, [lock](RWCounts &counts) {
        while (counts.readers != 0) {
            ++counts.waitingWriters;
            wait_for_step(lock, counts);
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
            let_waiters_on(counts, &lock->writerEvent);
        return true;
    });
}

GWAPI int GWProcRWDoneWriting(GWRWLOCK *lock) {
    return locked(lock, [lock](RWCounts &counts) {
        if (counts.readers != -1) return false;  // not writing: leave the counts alone
        counts.readers = 0;
        let_waiters_on(counts,
                       counts.waitingWriters > 0 ? &lock->writerEvent : &lock->readersEvent);
        return true;
    });
}

GWAPI GWSTATUS GWProcRWClose(GWRWLOCK *lock) {
    if (lock) close_parts(lock);
    return GW_OK;
}

}  // extern "C"
