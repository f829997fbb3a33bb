// Keeps C++ exceptions from crossing the C interface.
//
// An exported function runs its body through guarded(): whatever the body
// throws (in practice std::bad_alloc) becomes the function's failure value,
// usually GWE_MEMORY.  The body must hold its resources in objects that
// release them on unwinding, so that nothing leaks on that path.
//
// Thread cancellation unwinds the stack with abi::__forced_unwind, an
// exception with no C++ object and so no type here; that one (and any
// other foreign unwind) is passed on, as swallowing it would end the
// process.  It is told apart by its missing type rather than caught by
// name: a handler for it would bind a reference to no object.
#pragma once

#include <cxxabi.h>
#include <pthread.h>

#include <utility>

namespace gw {

// Holds thread cancellation off while it exists.  Destructors that close
// files use it: closing is a cancellation point, and a cancellation's
// unwinding that starts in a destructor ends the process.  A cancellation
// that arrives meanwhile takes effect at the next cancellation point.
class CancellationOff {
public:
    CancellationOff() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_); }
    ~CancellationOff() { pthread_setcancelstate(previous_, nullptr); }
    CancellationOff(const CancellationOff &) = delete;
    CancellationOff &operator=(const CancellationOff &) = delete;

private:
    int previous_ = PTHREAD_CANCEL_ENABLE;
};

// The cancellation's unwinding carries no C++ object, so its handler binds
// a reference to null; the undefined-behaviour sanitizer must not take that
// for a fault (it would end the process where the unwinding should go on).
template <typename Result, typename Body>
__attribute__((no_sanitize_undefined)) Result guarded(Result fallback, Body &&body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        if (!abi::__cxa_current_exception_type()) throw;
        return fallback;
    }
}

}  // namespace gw
