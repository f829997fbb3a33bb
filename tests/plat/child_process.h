// Helpers for tests that run real child processes: start a child that runs a
// function and exits with its result, collect that result, and hand a baton
// between the processes through a plain pipe to order their steps.
#pragma once

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace gwtest {

// Forks; the child runs `body` and leaves with _exit(body()), so nothing of
// the test framework runs twice.  -1 when fork fails.
inline pid_t start_child(const std::function<int()> &body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

// The child's exit code; 128 + the signal number when a signal ended it.
inline int child_result(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// One-way signal between processes: pass() sends a byte, take() waits for
// one (false when every sender has closed its end).
class Baton {
public:
    Baton() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Baton() {
        close_sender();
        if (fds_[0] >= 0) close(fds_[0]);
    }
    Baton(const Baton &) = delete;
    Baton &operator=(const Baton &) = delete;

    bool pass(char value = 1) { return write(fds_[1], &value, 1) == 1; }
    bool take(char *value = nullptr) {
        char c = 0;
        ssize_t n;
        do {
            n = read(fds_[0], &c, 1);
        } while (n < 0 && errno == EINTR);
        if (value) *value = c;
        return n == 1;
    }
    void close_sender() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

}  // namespace gwtest
