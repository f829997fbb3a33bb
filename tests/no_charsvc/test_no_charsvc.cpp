// A program with no character services library anywhere the runtime looks:
// the runtime cannot start.
#include <gtest/gtest.h>

#include "gwapi.h"

TEST(NoTranslationLibrary, SystemInitFailsAndStaysUninitialised) {
    EXPECT_EQ(GWSystemInit(0), 12331u);
    GWSTREAM a{};
    ASSERT_EQ(GWStreamSet(&a, GWSTREAMFMT_VMBCS, "a", 1), 0u);
    GWINT order = 0;
    EXPECT_EQ(GWStreamCompare(&a, &a, &order), 1546u);
    GWStreamFreeBuffer(&a);
    // A second attempt fails the same way rather than finding half a state.
    EXPECT_EQ(GWSystemInit(0), 12331u);
    EXPECT_EQ(GWSystemTerm(), 0u);
}
