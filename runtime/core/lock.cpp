// The runtime's locks are the platform's critical sections.
#include "core/lock.h"

#include <new>

#include "common/codes.h"

namespace gw {

struct Lock {
    GWCRITSEC section;
};

// When the section cannot be initialised, *out becomes null, which the functions below accept as
// no lock; when the allocation fails, *out is left untouched.
GWSTATUS lock_create(Lock **out) {
    Lock *lock = new (std::nothrow) Lock;
    if (!lock) return GWE_CRITSEC;
    GWSTATUS rc = GWProcCritSecInit(&lock->section);
    if (rc != GW_OK) {
        delete lock;
        lock = nullptr;
    }
    *out = lock;
    return rc;
}

// No thread may still hold or await the lock here.
void lock_destroy(Lock *lock) {
    if (!lock) return;
    GWProcCritSecClose(&lock->section);
    delete lock;
}

void lock_enter(Lock *lock) {
    if (lock) GWProcCritSecWait(&lock->section);
}

void lock_leave(Lock *lock) {
    if (lock) GWProcCritSecRelease(&lock->section);
}

}  // namespace gw
