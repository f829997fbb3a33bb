// Re-entrant locks of the runtime.  A lock pointer that is null stands for
// "no lock" (single-threaded mode creates none), so callers never test the
// mode themselves.
#pragma once

#include "gwapi.h"

namespace gw {

struct Lock;

// Creates a re-entrant lock; answers 546 when it cannot.
GWSTATUS lock_create(Lock **out);
void lock_destroy(Lock *lock);
void lock_enter(Lock *lock);
void lock_leave(Lock *lock);

// Holds a lock for the life of a scope; a null lock is a no-op.
class LockGuard {
public:
    explicit LockGuard(Lock *lock) : lock_(lock) { lock_enter(lock_); }
    ~LockGuard() { lock_leave(lock_); }
    LockGuard(const LockGuard &) = delete;
    LockGuard &operator=(const LockGuard &) = delete;

private:
    Lock *lock_;
};

}  // namespace gw
