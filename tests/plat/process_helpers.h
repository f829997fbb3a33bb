// Helpers for tests of objects shared between processes: forked children
// that answer through their exit status, pipes that put the two sides in
// order, and a look at what is left in the shared memory directory.
#pragma once

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gwtest {

// How long a test waits for the other process before it gives up: a guard
// against hanging, never part of what is checked.
constexpr int kPatienceMs = 30000;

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

// Polls the condition every millisecond until it holds; false when it does
// not within kPatienceMs.
template <typename Condition>
bool eventually(Condition condition) {
    const timespec pause = {0, 1000000};
    for (int waited = 0; waited < kPatienceMs; ++waited) {
        if (condition()) return true;
        nanosleep(&pause, nullptr);
    }
    return condition();
}

// One-way channel of single characters.
class Pipe {
public:
    Pipe() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    void send(char c) const {
        if (write(fds_[1], &c, 1) != 1) _exit(99);
    }
    // The next character, or 0 when none comes within kPatienceMs.
    char receive() const {
        pollfd ready = {fds_[0], POLLIN, 0};
        char c = 0;
        if (poll(&ready, 1, kPatienceMs) != 1 || read(fds_[0], &c, 1) != 1) return 0;
        return c;
    }
    // True when nothing has been sent that was not received.
    bool empty() const {
        pollfd ready = {fds_[0], POLLIN, 0};
        return poll(&ready, 1, 0) == 0;
    }

private:
    int fds_[2];
};

// A forked child running `body`; its result (0-255) is the exit status.
// The child never returns into the test framework.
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

    // The exit status, or -1 when the child did not exit normally.
    int wait() {
        int status = 0;
        const pid_t pid = pid_;
        pid_ = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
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
