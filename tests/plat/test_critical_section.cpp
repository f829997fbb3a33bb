/*
 * Checks the life cycle of a critical section record, then its locking with two threads that share
 * one record and one plain counter.
 */
#include <gtest/gtest.h>

#include <thread>

#include "gwapi.h"

namespace {

TEST(CriticalSection, InitNeedsARecordAndCloseDeletes) {
    EXPECT_EQ(GWProcCritSecInit(nullptr), 546u);
    GWCRITSEC section;
    ASSERT_EQ(GWProcCritSecInit(&section), 0u);
    EXPECT_NE(section.impl, nullptr);
    EXPECT_EQ(GWProcCritSecClose(&section), 0u);
    EXPECT_EQ(section.impl, nullptr);
    // Closing clears impl, and a wait on such a record answers 0, not entered, just as for a null
    // record.
    EXPECT_EQ(GWProcCritSecWait(&section), 0);
    EXPECT_EQ(GWProcCritSecWait(nullptr), 0);
}

// Each thread enters twice per round; a lock that were not re-entrant would
// hang, one that did not exclude would lose increments.
TEST(CriticalSection, ReentrantAndExclusiveBetweenThreads) {
    GWCRITSEC section;
    ASSERT_EQ(GWProcCritSecInit(&section), 0u);
    constexpr int kRounds = 100000;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_EQ(GWProcCritSecWait(&section), 1);
            EXPECT_EQ(GWProcCritSecWait(&section), 1);
            // Read and write are separate steps, so two threads inside at once could both store
            // the same value; 2 * 100000 rounds must give exactly 200000.
            const long seen = counter;
            counter = seen + 1;
            EXPECT_EQ(GWProcCritSecRelease(&section), 1);
            EXPECT_EQ(GWProcCritSecRelease(&section), 1);
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 2L * kRounds);
    // The section is closed only after the join, since the other thread uses it by reference.
    EXPECT_EQ(GWProcCritSecClose(&section), 0u);
}

}  // namespace
