/*
 * Runs the GWProcThread calls on real threads and checks the status codes, the handle left behind
 * and what the thread did. Thread bodies take a void pointer to state shared with the test, and
 * Latch fixes the order of the two sides where a test depends on it. Wait, Kill and Free get the
 * handle's address and null it on success.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/codes.h"
#include "gwapi.h"

namespace {

// A one-shot signal between two threads.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    void release() {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        changed.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate keeps a release() that came before wait() from being lost and sends a
        // spurious wakeup back to sleep.
        changed.wait(hold, [this] { return open; });
    }
};

void store_42(void *value) { *static_cast<int *>(value) = 42; }

TEST(Thread, WaitJoinsTheThreadAndClearsTheHandle) {
    int value = 0;
    GWTHREAD thread = nullptr;
    ASSERT_EQ(GWProcThreadCreate(store_42, &value, &thread), gw::GW_OK);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GWProcThreadWait(&thread), gw::GW_OK);
    EXPECT_EQ(thread, nullptr);
    // Reading the plain int is free of a race only because Wait has joined the thread.
    EXPECT_EQ(value, 42);
}

struct Handoff {
    Latch go;
    Latch done;
    int value = 0;
};

void wait_then_store(void *argument) {
    Handoff *handoff = static_cast<Handoff *>(argument);
    handoff->go.wait();
    // Stored before release(), so the latch's mutex makes it visible once done.wait() returns.
    handoff->value = 42;
    handoff->done.release();
}

// Static: the thread may still be leaving release() when the test ends.
Handoff g_detached;
// Each test has its own Handoff, since a Latch never closes again.
Handoff g_freed;

TEST(Thread, WithoutAHandleTheThreadStillRuns) {
    ASSERT_EQ(GWProcThreadCreate(wait_then_store, &g_detached, nullptr), gw::GW_OK);
    g_detached.go.release();
    g_detached.done.wait();
    EXPECT_EQ(g_detached.value, 42);
}

TEST(Thread, FreeForgetsTheHandleButLeavesTheThreadRunning) {
    GWTHREAD thread = nullptr;
    ASSERT_EQ(GWProcThreadCreate(wait_then_store, &g_freed, &thread), gw::GW_OK);
    EXPECT_EQ(GWProcThreadFree(&thread), gw::GW_OK);
    EXPECT_EQ(thread, nullptr);
    // The thread is held at go until its handle is gone, so the store must happen after Free.
    g_freed.go.release();
    g_freed.done.wait();
    EXPECT_EQ(g_freed.value, 42);
}

void sleep_an_hour(void *woke) {
    GWProcThreadSleep(3600);
    static_cast<std::atomic<bool> *>(woke)->store(true);
}

TEST(Thread, KillCancelsAThreadBlockedInASleep) {
    std::atomic<bool> woke{false};
    GWTHREAD thread = nullptr;
    ASSERT_EQ(GWProcThreadCreate(sleep_an_hour, &woke, &thread), gw::GW_OK);
    EXPECT_EQ(GWProcThreadKill(&thread), gw::GW_OK);
    EXPECT_EQ(thread, nullptr);
    // Kill joined the thread: it ended inside the sleep.
    EXPECT_FALSE(woke.load());
    EXPECT_EQ(GWProcThreadKill(&thread), gw::GW_OK);
}

struct SelfKill {
    // Create may start the thread before the handle is stored; this latch keeps kill_myself from
    // reading it too early.
    Latch handleSet;
    GWTHREAD handle = nullptr;
    GWSTATUS result = 0;
};

void kill_myself(void *argument) {
    SelfKill *self = static_cast<SelfKill *>(argument);
    self->handleSet.wait();
    self->result = GWProcThreadKill(&self->handle);
}

TEST(Thread, AThreadCannotKillItself) {
    SelfKill self;
    ASSERT_EQ(GWProcThreadCreate(kill_myself, &self, &self.handle), gw::GW_OK);
    self.handleSet.release();
    // The refused Kill must leave the handle set for this join, which also keeps self alive until
    // the thread ends.
    EXPECT_EQ(GWProcThreadWait(&self.handle), gw::GW_OK);
    EXPECT_EQ(self.result, gw::GWE_THREAD_KILL);
}

TEST(Thread, NullReferencesAndHandles) {
    GWTHREAD none = nullptr;
    // Wait rejects both forms of null, Kill only a null reference, and Free accepts both.
    EXPECT_EQ(GWProcThreadWait(nullptr), gw::GWE_THREAD_WAIT);
    EXPECT_EQ(GWProcThreadWait(&none), gw::GWE_THREAD_WAIT);
    EXPECT_EQ(GWProcThreadKill(nullptr), gw::GWE_THREAD_KILL);
    EXPECT_EQ(GWProcThreadKill(&none), gw::GW_OK);
    EXPECT_EQ(GWProcThreadFree(nullptr), gw::GW_OK);
    EXPECT_EQ(GWProcThreadFree(&none), gw::GW_OK);

    int stale = 0;
    // Any non-null address will do: it shows that a failed Create overwrites the handle with null.
    GWTHREAD thread = &stale;
    EXPECT_EQ(GWProcThreadCreate(nullptr, nullptr, &thread), gw::GWE_THREAD_CREATE);
    EXPECT_EQ(thread, nullptr);
}

TEST(Thread, SleepsLastAtLeastTheirTime) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char *name;
        void (*sleep)();
        // Only a lower bound, because a busy machine may oversleep.
        std::chrono::milliseconds least;
    } cases[] = {
        {"SleepMsec(30)", [] { GWProcThreadSleepMsec(30); }, std::chrono::milliseconds(30)},
        {"KeyboardSleep", [] { EXPECT_EQ(GWKeyboardSleep(), gw::GW_OK); },
         std::chrono::milliseconds(250)},
        {"Sleep(1)", [] { EXPECT_EQ(GWProcThreadSleep(1), gw::GW_OK); },
         std::chrono::milliseconds(1000)},
        {"Sleep(0)", [] { EXPECT_EQ(GWProcThreadSleep(0), gw::GW_OK); },
         std::chrono::milliseconds(0)},
    };
    for (const Case &c : cases) {
        Clock::time_point start = Clock::now();
        c.sleep();
        EXPECT_GE(Clock::now() - start, c.least) << c.name;
    }
}

}  // namespace
