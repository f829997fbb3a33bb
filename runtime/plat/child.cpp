#include "plat/child.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <sys/wait.h>

namespace gw {
namespace {

void *reaper_main(void *argument) {
    child_wait(static_cast<pid_t>(reinterpret_cast<intptr_t>(argument)), nullptr);
    return nullptr;
}

}  // namespace

bool child_attr_init(posix_spawnattr_t &attr, short flags) {
    if (posix_spawnattr_init(&attr) != 0) return false;
    sigset_t none;
    sigemptyset(&none);
    if (posix_spawnattr_setsigmask(&attr, &none) != 0 ||
        posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK)) != 0) {
        posix_spawnattr_destroy(&attr);
        return false;
    }
    return true;
}

bool child_wait(pid_t pid, int *status) {
    int local = 0;
    for (;;) {
        pid_t r = waitpid(pid, &local, 0);
        if (r == pid) break;
        if (r == -1 && errno == EINTR) continue;
        return false;
    }
    if (status) *status = local;
    return true;
}

int child_exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void child_reap_later(pid_t pid) {
    // The reaper blocks every signal, so that signals meant for the host
    // are never handled on a thread of ours; it inherits the mask in force
    // while it is created.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attr;
    pthread_t id;
    if (pthread_attr_init(&attr) == 0) {
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        // Without a thread the child stays a zombie until the host ends:
        // there is nothing safer to do when no thread can be started.
        pthread_create(&id, &attr, reaper_main, reinterpret_cast<void *>(static_cast<intptr_t>(pid)));
        pthread_attr_destroy(&attr);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace gw
