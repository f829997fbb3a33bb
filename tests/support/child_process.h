// Helpers for tests that run real child processes: a forked child that
// answers through its exit status, a channel of single characters that puts
// the processes' steps in order, and a look at what is left in the shared
// memory directory.  Every wait is bounded by kPatienceMs, so that a fault
// fails the test instead of hanging it.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace gwtest {

// How long a test waits for the other process before it gives up: a guard
// against hanging, never part of what is checked.
constexpr int kPatienceMs = 30000;

// Milliseconds left until `deadline`, never below 0.
inline int ms_until(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

inline void pause_a_millisecond() {
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
}

// Polls the condition every millisecond until it holds; false when it does
// not within kPatienceMs.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (ms_until(deadline) > 0) {
        if (condition()) return true;
        pause_a_millisecond();
    }
    return condition();
}

// Text for the object names of one test, unique among running tests (the
// '_' keeps "gwtest12_" from matching inside "gwtest123_").
inline std::string unique_name() { return "gwtest" + std::to_string(getpid()) + "_"; }

// Entries of the shared memory directory whose name contains the text.
inline std::vector<std::string> shm_entries(const std::string &text) {
    std::vector<std::string> found;
    if (DIR *dir = opendir("/dev/shm")) {
        while (dirent *entry = readdir(dir)) {
            if (std::string(entry->d_name).find(text) != std::string::npos)
                found.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return found;
}

// One-way channel of single characters between processes.  A side that
// will never send closes its sending end (close_sender), so that the
// receiver sees the end at once when every sender is gone instead of
// waiting out its patience.
class Channel {
public:
    Channel() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Channel() {
        close_sender();
        if (fds_[0] >= 0) close(fds_[0]);
    }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    bool send(char c) const { return fds_[1] >= 0 && write(fds_[1], &c, 1) == 1; }

    // The next character; 0 when every sender has closed its end, or when
    // none comes within kPatienceMs.
    char receive() const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        pollfd ready = {fds_[0], POLLIN, 0};
        for (;;) {
            const int polled = poll(&ready, 1, ms_until(deadline));
            if (polled == 1) break;
            if (polled == 0 || errno != EINTR) return 0;
        }
        char c = 0;
        ssize_t n;
        do {
            n = read(fds_[0], &c, 1);
        } while (n < 0 && errno == EINTR);
        return n == 1 ? c : 0;
    }

    // True when nothing has been sent that was not received.
    bool empty() const {
        pollfd ready = {fds_[0], POLLIN, 0};
        return poll(&ready, 1, 0) == 0;
    }

    // Closes this process's sending end.
    void close_sender() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

// A forked child running `body`; its result (0-255) is the exit status.
// The child leaves with _exit, so nothing of the test framework runs twice.
// A child still running when its Child object goes is killed and reaped.
class Child {
public:
    template <typename Body>
    explicit Child(Body body) {
        pid_ = fork();
        if (pid_ == 0) _exit(body());
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit status; 128 + the signal number when a signal ended the
    // child; -1 when it was not started or did not end within kPatienceMs
    // (it is killed then).
    int wait() {
        const pid_t pid = pid_;
        pid_ = -1;
        if (pid <= 0) return -1;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        int status = 0;
        pid_t ended;
        for (;;) {
            ended = waitpid(pid, &status, WNOHANG);
            if (ended < 0 && errno == EINTR) continue;
            if (ended != 0 || ms_until(deadline) == 0) break;
            pause_a_millisecond();
        }
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        if (ended != pid) return -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// Base of the tests that name shared objects: names start with `tag`, and
// nothing of them may be left in the shared memory directory at the end.
class SharedObjectTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(shm_entries(tag), std::vector<std::string>()) << "left behind";
    }

    const std::string tag = unique_name();
};

}  // namespace gwtest
