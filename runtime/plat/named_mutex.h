// Named mutexes: a recursive, robust, process-shared pthread mutex in a
// named shared object (see named_object.h).  The same segment keeps the
// counts of a read/write lock built on the mutex, so that every process
// using the lock sees them and they are always guarded by that mutex.
#pragma once

#include "gwapi.h"

namespace gw {

struct RWCounts {
    int32_t readers;  // -1 while a writer holds the lock
    int32_t waitingWriters;
    int32_t waitingReaders;
    // Changed by every step that may let waiters go on; waiters sleep on it
    // (see event.h), so they need nothing that other objects could share.
    uint32_t wakes;
};

// The read/write lock counts beside the mutex; null for a record without one.
RWCounts *mutex_rw_counts(const GWMUTEX *mutex);

}  // namespace gw
