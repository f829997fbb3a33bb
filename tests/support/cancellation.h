// Test helper: cancels (GWProcThreadKill) a thread while it is inside a
// call, in a forked child, so that a call that stops the cancellation's
// unwinding ends only the child and the test sees how.
#pragma once

#include <atomic>
#include <functional>

#include "gwapi.h"
#include "support/child_process.h"

namespace gwtest {

namespace detail {

struct CancelTarget {
    std::function<void()> call;
    std::atomic<bool> entered{false};
};

// Repeats the call until cancelled.  Nothing in the loop but the call has a
// cancellation point, so the cancellation lands inside it.
inline void repeat_until_cancelled(void *argument) {
    CancelTarget *target = static_cast<CancelTarget *>(argument);
    for (;;) {
        target->entered.store(true);
        target->call();
    }
}

}  // namespace detail

// Runs `call` over and over in a thread of a forked child and kills that
// thread once it has entered the call.  Answers the child's exit status:
// 0 when the kill ended the thread and the child lived on; 128 + the
// signal number when the child was killed by a signal (an abort is 134);
// -1 when it did not end within kPatienceMs (a call that never reaches a
// cancellation point), other values for a failing thread call.
template <typename Call>
int cancel_inside(Call call) {
    Child child([&] {
        detail::CancelTarget target;
        target.call = call;
        GWTHREAD thread = nullptr;
        if (GWProcThreadCreate(detail::repeat_until_cancelled, &target, &thread) != 0) return 1;
        if (!eventually([&] { return target.entered.load(); })) return 2;
        return GWProcThreadKill(&thread) == 0 ? 0 : 3;
    });
    return child.wait();
}

}  // namespace gwtest
