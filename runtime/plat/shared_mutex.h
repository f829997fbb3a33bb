// Mutexes that live in memory several processes map.  They are robust: when
// a holder ends without releasing one, the next locker gets it (and the data
// it guards as the holder left it) instead of waiting forever.
#pragma once

#include <pthread.h>

namespace gw {

// Initialises a process-shared, robust mutex, recursive on request; false
// when the system refuses.
bool shared_mutex_init(pthread_mutex_t *mutex, bool recursive);

enum class SharedLock {
    Acquired,
    Recovered,  // acquired from a holder that ended without releasing it
    Busy,       // held by another thread (only without waiting)
    Failed,
};

// Locks the mutex, waiting without limit when `wait` is true.
SharedLock shared_mutex_lock(pthread_mutex_t *mutex, bool wait);

}  // namespace gw
