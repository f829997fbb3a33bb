// Where a thread may be cancelled (GWProcThreadKill) inside the platform
// layer.  Bookkeeping that must finish once begun (counts in shared memory,
// descriptors, process tables) runs with cancellation off; a long wait lets
// a pending cancellation act, and the unwind that follows gives back what
// the caller holds through its RAII objects.  Nothing on such a path may be
// noexcept or catch the unwind (see guard.h).
#pragma once

#include <pthread.h>

namespace gw {

// Sleeps a millisecond at a cancellation point.  When a cancellation acts
// there, every frame of the thread is on its way out; under
// AddressSanitizer their redzones are cleared first, or the sanitizer's
// own hooks in the cleanups on the way trip over them.
void cancellable_pause();

// Clears the AddressSanitizer redzones of the calling thread's stack below
// `top` (the whole stack for null); nothing without the sanitizer.
void forget_stack_frames(const void *top);

class CancelOff {
public:
    CancelOff() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_); }
    ~CancelOff() { pthread_setcancelstate(previous_, nullptr); }
    CancelOff(const CancelOff &) = delete;
    CancelOff &operator=(const CancelOff &) = delete;

    // Sleeps a millisecond; a cancellation pending meanwhile acts here when
    // the caller had cancellation on.
    void pause_a_millisecond() const {
        int ignored;
        if (previous_ == PTHREAD_CANCEL_ENABLE)
            pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &ignored);
        cancellable_pause();
        if (previous_ == PTHREAD_CANCEL_ENABLE)
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &ignored);
    }

private:
    int previous_ = PTHREAD_CANCEL_ENABLE;
};

}  // namespace gw
