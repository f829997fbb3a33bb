/*
 * Checks how the global session is opened, shared and closed by reference count. The first
 * GWSessionAlloc creates it, later ones add users, and the last GWSessionFree closes it along with
 * the system reference it held for itself. The tests look at the result through gw::session() and
 * gw::state(), so each must give back what it opened or the next would start from leftover
 * counters. Refused start-up, the mapping of flags to a platform mode, and sleeping in slices are
 * covered too.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/connection.h"
#include "core/global.h"
#include "core/session.h"
#include "core/stand_in_connection.h"
#include "gwapi.h"
#include "support/temp_dir.h"

namespace {

// Puts a stand-in connection record into the open session's table.
void add_connection() { gwtest::stand_in_connection("demo"); }

TEST(Session, OpensWithFreshCountersAndClosesWithTheLastUser) {
    gwtest::InstallDir install;
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    ASSERT_NE(gw::session(), nullptr);
    EXPECT_EQ(gw::session()->connectionHandleCounter, 1u);
    EXPECT_EQ(gw::session()->poolHandleCounter, 0x80000001u);
    EXPECT_EQ(gw::session()->sessionKind, 0x7u);
    add_connection();
    add_connection();

    // This adds a second user, so the first free below only lowers the count and the second one
    // closes the session.
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    ASSERT_EQ(GWSessionFree(), 0u);
    ASSERT_NE(gw::session(), nullptr);  // still open, connections kept
    EXPECT_NE(gw::connection_find(1), nullptr);
    EXPECT_NE(gw::connection_find(2), nullptr);

    ASSERT_EQ(GWSessionFree(), 0u);
    EXPECT_EQ(gw::state(), nullptr);  // the session's system reference is gone too
    EXPECT_EQ(gw::connection_find(1), nullptr);
    // Asking about all 32 bits and getting 0 shows that no platform flag stays set after the
    // close.
    EXPECT_EQ(GWPlatInitTestFlags(0xFFFFFFFFu), 0u);

    // A new session starts its handles at 1 again.
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    EXPECT_EQ(gw::session()->connectionHandleCounter, 1u);
    EXPECT_EQ(GWSessionFree(), 0u);
}

TEST(Session, FreeWithoutSessionAnswers12321) {
    EXPECT_EQ(GWSessionFree(), 12321u);
    ASSERT_EQ(GWSystemInit(0), 0u);
    EXPECT_EQ(GWSessionFree(), 12321u);
    EXPECT_EQ(GWSystemTerm(), 0u);
}

// The count of 2 is the client's reference plus the session's own. Closing the session drops one,
// which leaves gw::state() valid while gw::session() is already null.
TEST(Session, ClientSystemReferenceOutlivesTheSession) {
    gwtest::InstallDir install;
    ASSERT_EQ(GWSystemInit(0), 0u);
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    EXPECT_EQ(gw::state()->systemRefs, 2u);
    ASSERT_EQ(GWSessionFree(), 0u);
    ASSERT_NE(gw::state(), nullptr);
    EXPECT_EQ(gw::session(), nullptr);
    EXPECT_EQ(GWSystemTerm(), 0u);
    EXPECT_EQ(gw::state(), nullptr);
}

// The mode is chosen at GWSystemInit; GWSessionAlloc gets plain 0 and still creates no locks.
TEST(Session, SingleThreadedModeCreatesNoSessionLocks) {
    gwtest::InstallDir install;
    ASSERT_EQ(GWSystemInit(GWSYSF_SINGLETHREADED), 0u);
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    gw::GlobalState *s = gw::session();
    ASSERT_NE(s, nullptr);
    for (gw::Lock *lock : {s->mainLock, s->libraryLock, s->connectionTableLock, s->propertyLock,
                           s->statusLock, s->poolLock})
        EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(GWSessionFree(), 0u);
    EXPECT_EQ(GWSystemTerm(), 0u);
}

TEST(Session, MultiThreadedModeCreatesAndClosesTheFiveLocks) {
    gwtest::InstallDir install;
    ASSERT_EQ(GWSystemInit(0), 0u);
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    gw::GlobalState *s = gw::session();
    for (gw::Lock *lock : {s->libraryLock, s->connectionTableLock, s->propertyLock,
                           s->statusLock, s->poolLock})
        EXPECT_NE(lock, nullptr);
    EXPECT_EQ(GWSessionFree(), 0u);
    // Reading through s after the close relies on the client's own system reference, which keeps
    // the state in being until GWSystemTerm.
    EXPECT_EQ(s->statusLock, nullptr);
    EXPECT_EQ(GWSystemTerm(), 0u);
}

TEST(Session, PlatformFailureIsAnsweredBeforeAnyGlobalState) {
    gwtest::TempDir dir;
    gwtest::write_file(dir.file("qar.ini"), "[Configuration]\nDirectory=" + dir.file("missing") + "\n");
    setenv("VESKO_CONNECTOR_INIT", dir.file("qar.ini").c_str(), 1);
    EXPECT_EQ(GWSessionAlloc(0), 541u);
    EXPECT_EQ(gw::state(), nullptr);

    // The environment variable still names this file, so getting 534 instead of 541 shows that the
    // second attempt reads it afresh.
    gwtest::write_file(dir.file("qar.ini"), "[Configuration]\nTranslation=2\n");
    EXPECT_EQ(GWSessionAlloc(0), 534u);
    EXPECT_EQ(gw::state(), nullptr);
}

TEST(Session, ThreadsOpeningAndClosingTogetherShareOneSession) {
    gwtest::InstallDir install;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i) {
                // A failed ASSERT returns only from this thread's lambda, so the joins and the
                // checks after them still run.
                ASSERT_EQ(GWSessionAlloc(0), 0u);
                ASSERT_NE(gw::session(), nullptr);
                ASSERT_EQ(GWSessionSetStatus(12308), 12308u);
                ASSERT_EQ(GWSessionFree(), 0u);
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(gw::state(), nullptr);
    EXPECT_EQ(GWPlatInitTestFlags(0xFFFFFFFFu), 0u);
}

TEST(Session, UnmatchedSystemTermLeavesTheOpenSessionAlone) {
    gwtest::InstallDir install;
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    EXPECT_EQ(GWSystemTerm(), 0u);  // the client never called GWSystemInit
    ASSERT_NE(gw::session(), nullptr);
    EXPECT_EQ(GWSessionSetStatus(12308), 12308u);
    EXPECT_EQ(GWSessionFree(), 0u);
    EXPECT_EQ(gw::state(), nullptr);
}

// The top bit wins over the others: 0xC0000008 gives 1. The 0x8 flag counts only together with
// 0x40000000, where it turns 4 into 12; alone it leaves the mode at 2.
TEST(Session, PlatformModeFollowsTheSessionFlags) {
    struct Case {
        uint32_t flags;
        uint32_t mode;
    } cases[] = {
        {0, 2},           {0x8, 2},          {0x80000000u, 1}, {0xC0000008u, 1},
        {0x40000000u, 4}, {0x40000008u, 12},
    };
    for (const Case &c : cases) EXPECT_EQ(gw::session_platform_mode(c.flags), c.mode) << c.flags;
}

// The recorder receives nothing but the milliseconds, so slices collect in this global and must be
// cleared between runs.
std::vector<uint32_t> g_slices;
void record_slice(uint32_t ms) { g_slices.push_back(ms); }

TEST(Session, SleepRunsInSlicesOfAtMostTenSeconds) {
    EXPECT_EQ(gw::session_sleep(100, record_slice), 12321u);
    EXPECT_EQ(GWSessionSleep(1), 12321u);
    EXPECT_TRUE(g_slices.empty());

    gwtest::InstallDir install;
    ASSERT_EQ(GWSessionAlloc(0), 0u);
    // No real time passes here: 25000 is split into two full slices of 10000 and a rest of 5000,
    // while 0 yields no slice at all.
    EXPECT_EQ(gw::session_sleep(25000, record_slice), 0u);
    EXPECT_EQ(g_slices, (std::vector<uint32_t>{10000, 10000, 5000}));
    g_slices.clear();
    EXPECT_EQ(gw::session_sleep(0, record_slice), 0u);
    EXPECT_TRUE(g_slices.empty());
    EXPECT_EQ(GWSessionSleep(1), 0u);
    EXPECT_EQ(GWSessionFree(), 0u);
}

}  // namespace
