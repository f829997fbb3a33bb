/*
 * Builds and locks pthread mutexes that several processes can share, and folds pthread's return
 * codes into SharedLock, keeping a lock inherited from an ended owner apart from an ordinary one.
 */
#include "plat/shared_mutex.h"

#include <cerrno>

namespace gw {

bool shared_mutex_init(pthread_mutex_t *mutex, bool recursive) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    // The first refusal ends the chain, so the mutex is initialised only once the attributes asked
    // for are in place.
    const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                    (!recursive || pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0) &&
                    pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

SharedLock shared_mutex_lock(pthread_mutex_t *mutex, bool wait) {
    const int rc = wait ? pthread_mutex_lock(mutex) : pthread_mutex_trylock(mutex);
    if (rc == 0) return SharedLock::Acquired;
    if (rc == EOWNERDEAD) {
        // Without this the mutex becomes unusable for everybody once we unlock.
        if (pthread_mutex_consistent(mutex) == 0) return SharedLock::Recovered;
        // The call did take the lock, so it has to be given back before failure is reported.
        pthread_mutex_unlock(mutex);
        return SharedLock::Failed;
    }
    return rc == EBUSY ? SharedLock::Busy : SharedLock::Failed;
}

}  // namespace gw
