/*
 * Checks the runtime's reference-counted global state, its system flags and its version record
 * through the exported calls, looking at gw::state() directly where the interface shows too
 * little. The state is shared by the whole process, so the System tests pair every successful init
 * with a term. A reference left behind would break the null-state expectations of a later test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/global.h"
#include "gwapi.h"

namespace {

TEST(System, InitAndTermAreReferenceCounted) {
    EXPECT_EQ(gw::state(), nullptr);
    EXPECT_EQ(GWSystemTerm(), 0u);  // harmless before initialisation
    ASSERT_EQ(GWSystemInit(0), 0u);
    ASSERT_EQ(GWSystemInit(0), 0u);
    EXPECT_EQ(gw::state()->systemRefs, 2u);
    EXPECT_EQ(GWSystemTerm(), 0u);
    EXPECT_NE(gw::state(), nullptr);
    EXPECT_EQ(GWSystemTerm(), 0u);
    EXPECT_EQ(gw::state(), nullptr);
}

TEST(System, FlagsBeforeAndAfterInitialisation) {
    EXPECT_EQ(GWSystemGetFlag(GWSYSF_SINGLETHREADED), 0);
    // Before initialisation a set is refused with status 257, whereas a get simply answers 0.
    EXPECT_EQ(GWSystemSetFlag(0x100, 1), 257u);

    ASSERT_EQ(GWSystemInit(GWSYSF_SINGLETHREADED), 0u);
    EXPECT_EQ(GWSystemGetFlag(GWSYSF_SINGLETHREADED), 1);
    EXPECT_EQ(gw::state()->mainLock, nullptr);  // single-threaded: no locks at all
    EXPECT_EQ(GWSystemSetFlag(0x100, 1), 0u);
    // Only 0x100 is set, so one matching bit of the mask is enough, and the answer is 1 rather
    // than the bits themselves.
    EXPECT_EQ(GWSystemGetFlag(0x100 | 0x4000), 1);
    EXPECT_EQ(GWSystemSetFlag(0x100, 0), 0u);
    EXPECT_EQ(GWSystemGetFlag(0x100), 0);
    GWSystemTerm();

    ASSERT_EQ(GWSystemInit(0), 0u);
    // The last term discarded the flags: the bit given to the previous init reads 0 again.
    EXPECT_EQ(GWSystemGetFlag(GWSYSF_SINGLETHREADED), 0);
    EXPECT_NE(gw::state()->mainLock, nullptr);
    // Setting the flag later changes only the stored flags.
    EXPECT_EQ(GWSystemSetFlag(GWSYSF_SINGLETHREADED, 1), 0u);
    EXPECT_FALSE(gw::state()->singleThreaded);
    GWSystemTerm();
}

TEST(System, ConcurrentInitAndTermKeepOneState) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                ASSERT_EQ(GWSystemInit(0), 0u);
                // This thread still holds its own reference here, so terms in other threads cannot
                // remove the state.
                ASSERT_NE(gw::state(), nullptr);
                ASSERT_EQ(GWSystemTerm(), 0u);
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(gw::state(), nullptr);
}

TEST(Version, RecordLayoutAndPartialCopies) {
    unsigned char full[100];
    // The 0xAA fill makes bytes the call leaves untouched recognisable.
    std::memset(full, 0xAA, sizeof full);
    EXPECT_EQ(GWAPIGetVersion(full, sizeof full), 0u);
    const unsigned char expected[44] = {2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0,
                                        '1', '0', '0', '2', '0', '8', 0, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0x03, 0x00, 0x01, 0x03};
    EXPECT_EQ(std::memcmp(full, expected, 44), 0);
    EXPECT_EQ(full[44], 0xAA);  // nothing beyond the record

    unsigned char eight[12];
    std::memset(eight, 0xAA, sizeof eight);
    // A shorter length truncates the copy: bytes 0 to 7 are written, and the four spare bytes
    // would reveal an overrun.
    EXPECT_EQ(GWAPIGetVersion(eight, 8), 0u);
    EXPECT_EQ(std::memcmp(eight, expected, 8), 0);
    EXPECT_EQ(eight[8], 0xAA);
    EXPECT_EQ(GWAPIGetVersion(nullptr, 44), 0u);
}

}  // namespace
