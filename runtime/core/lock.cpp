#include "core/lock.h"

#include <mutex>
#include <new>

#include "core/codes.h"

namespace gw {

struct Lock {
    std::recursive_mutex mutex;
};

GWSTATUS lock_create(Lock **out) {
    *out = new (std::nothrow) Lock;
    return *out ? GW_OK : GWE_CRITSEC;
}

void lock_destroy(Lock *lock) { delete lock; }

void lock_enter(Lock *lock) {
    if (lock) lock->mutex.lock();
}

void lock_leave(Lock *lock) {
    if (lock) lock->mutex.unlock();
}

}  // namespace gw
