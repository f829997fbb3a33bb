// Sleeping on a 32-bit word in shared memory (a futex): the primitive events
// are built on, also used by read/write locks for their wake sequence.  The
// word may live in memory several processes map; waiters and wakers meet
// whatever address each process maps it at.
#pragma once

#include <cstdint>

namespace gw {

// Sleeps while the word holds `seen`, for at most `timeoutMs` milliseconds
// (without limit when negative); a wake or a signal ends it early, so the
// caller looks at the word again.  False only when the system refuses the
// wait (the caller must not simply try again).
bool word_wait(uint32_t *word, uint32_t seen, int timeoutMs);

// Wakes every thread sleeping on the word, in every process.
void word_wake(uint32_t *word);

}  // namespace gw
