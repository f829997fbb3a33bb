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

#include <utility>

namespace gw {

template <typename Result, typename Body>
Result guarded(Result fallback, Body &&body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        if (!abi::__cxa_current_exception_type()) throw;
        return fallback;
    }
}

}  // namespace gw
