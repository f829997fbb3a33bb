// Keeps C++ exceptions from crossing the C interface: every export runs its
// body through guarded().
#pragma once

#include <new>

#include "status.h"

namespace xs {

template <typename Body>
Status guarded(Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    } catch (...) {
        return kArgument;
    }
}

}  // namespace xs
