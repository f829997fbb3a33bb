/*
 * Sleeps a millisecond where a cancellation may act; if one does, the sleeping thread's
 * AddressSanitizer stack marks are cleared before the unwind goes on.
 */
#include "plat/cancel.h"

#include <time.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace gw {

void forget_stack_frames(const void *top) {
#if defined(__SANITIZE_ADDRESS__)
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void *low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0) {
        // The stack grows downwards, so the frames below top lie between low and top.
        const char *end = top ? static_cast<const char *>(top) : static_cast<char *>(low) + size;
        __asan_unpoison_memory_region(low, static_cast<size_t>(end - static_cast<char *>(low)));
    }
    pthread_attr_destroy(&attr);
#else
    (void)top;
#endif
}

void cancellable_pause() {
    const timespec pause = {0, 1000000};
    try {
        nanosleep(&pause, nullptr);
    } catch (...) {  // only a cancellation unwinds out of the sleep
        forget_stack_frames(nullptr);
        // glibc aborts the process if a cancellation's unwind is caught and not rethrown.
        throw;
    }
}

}  // namespace gw
