// Child processes: starting them with a clean signal mask, waiting for
// them, and reaping the ones nobody will wait for.  The library installs no
// signal handler and never waits for "any child", so the children of the
// host program are left alone.
#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace gw {

// Prepares spawn attributes so that the child starts with no signal blocked,
// whichever thread of the host starts it; `flags` adds POSIX_SPAWN_* flags.
// False when the attributes cannot be set up.
bool child_attr_init(posix_spawnattr_t &attr, short flags);

// Waits without limit for the child `pid`, retrying after interruptions.
// False when it cannot be collected: reaped elsewhere already, or the host
// ignores SIGCHLD so that the system discards the status.
bool child_wait(pid_t pid, int *status);

// The exit code of a finished child: its exit status, or 128 plus the
// number of the signal that ended it (the shell's convention).
int child_exit_code(int status);

// Hands over a child nobody will wait for: a detached thread waits for it
// so that it does not linger as a zombie.
void child_reap_later(pid_t pid);

}  // namespace gw
