// Mutexes named across processes: a robust, process-shared pthread mutex in
// a small POSIX shared memory object.  The objects are created on first use
// and left in place afterwards, so that every process that opens a name
// meets the same mutex (unlinking one while another process is about to
// open it would split the name in two).  An object whose creator ended
// before making it usable is found out by the next opener, which waits a
// while for it and then starts the object afresh.
#pragma once

#include <pthread.h>

#include <string>

#include "status.h"

namespace xs {

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { close(); }
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    // Creates or opens the mutex of the name (without the leading '/');
    // 1838 when it cannot.
    Status open(const std::string &name);
    // Waits without limit; a mutex left held by a process that ended is
    // taken over.  1840 on failure.
    Status lock();
    Status unlock();
    void close();

private:
    struct Shared;
    static constexpr Status kStaleObject = 1837;  // created but never made usable
    Status open_once(const std::string &object);
    Shared *shared_ = nullptr;
};

// Holds a NamedMutex locked for a scope.
class NamedLock {
public:
    explicit NamedLock(NamedMutex &mutex) : mutex_(mutex), status_(mutex.lock()) {}
    ~NamedLock() {
        if (status_ == kOk) mutex_.unlock();
    }
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;
    Status status() const { return status_; }

private:
    NamedMutex &mutex_;
    Status status_;
};

}  // namespace xs
