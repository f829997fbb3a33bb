// Named mutexes: a recursive, robust, process-shared pthread mutex in a
// named segment (see named_segment.h).  The same segment keeps the counts
// of a read/write lock built on the mutex, so that every process using the
// lock sees them and they are always guarded by that mutex.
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

// The read/write lock counts in a mutex's state (the payload of its segment).
RWCounts *mutex_rw_counts(void *state);
// The counts of the record's mutex, for a caller that holds the mutex (which
// keeps the segment in place); null for a record that holds no mutex.
RWCounts *mutex_rw_counts(const GWMUTEX *mutex);

}  // namespace gw
