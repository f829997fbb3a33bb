// The progress bar's text: records, rate, time left, fitted to the width.
#include <gtest/gtest.h>

#include "progress.h"

namespace {

TEST(Progress, LineShowsRecordsRateAndTimeLeft) {
    // A quarter done in 2 seconds means 8 in all, so 6 are left; 50000 records in 2 seconds make
    // 25000/s.
    EXPECT_EQ(gwsh::Progress::line("loading t", 50000, 0.25, 2.0, 80),
              "loading t [########                        ]  25% 50000 records 25000/s 6s left");
    // A negative fraction means the total is unknown: no bar, percentage or time left.
    EXPECT_EQ(gwsh::Progress::line("exporting t", 1200, -1, 2.0, 80),
              "exporting t 1200 records 600/s");
    // Ten records in 90 seconds round down to 0/s.
    const std::string minutes = gwsh::Progress::line("t", 10, 0.5, 90.0, 80);
    const std::string tail = "% 10 records 0/s 1m30s left";
    EXPECT_EQ(minutes.substr(minutes.size() - tail.size()), tail);
}

TEST(Progress, LineFitsNarrowTerminals) {
    const std::string line = gwsh::Progress::line("loading a_table_with_a_long_name", 123456, 0.5, 3.0, 40);
    // One column less than the width of 40.
    EXPECT_EQ(line.size(), 39u);
    EXPECT_EQ(line.find('['), std::string::npos);
}

}  // namespace
