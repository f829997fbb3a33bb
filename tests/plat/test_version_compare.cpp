#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "gwapi.h"
#include "support/temp_dir.h"

namespace {

TEST(VersionCompare, ComparesAsFloatingPointNumbers) {
    const struct {
        const char *first;
        const char *second;
        int expected;
    } cases[] = {
        {"2.10", "2.9", -1},  // not a dotted-part comparison
        {"2.9", "2.10", 1},
        {"3", "3.0", 0},
        {"3.1 beta", "3.1", 0},  // the number ends where the text stops being one
        {"10", "9.99", 1},
        {"-1", "0", -1},
        {"abc", "0", 0},  // no number reads as 0
        {nullptr, "0", 0},
        {nullptr, "0.5", -1},
        {"0.5", nullptr, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.first ? c.first : "(null)") << " vs "
                                        << (c.second ? c.second : "(null)"));
        EXPECT_EQ(GWCmpVerStr(c.first, c.second), c.expected);
    }
}

// With a process locale whose decimal separator is ',' version texts still
// read with '.'.  The locale is compiled into a scratch directory, since the
// machine need not have one installed.
TEST(VersionCompare, IgnoresTheProcessDecimalSeparator) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string command = "localedef -i de_DE -f UTF-8 " + dir.file("de_DE.UTF-8") +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot build a comma-decimal locale here";
    ASSERT_EQ(setenv("LOCPATH", dir.path().c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ASSERT_EQ(std::strtod("2.5", nullptr), 2.0);  // the locale does bite strtod

    EXPECT_EQ(GWCmpVerStr("2.5", "2"), 1);
    EXPECT_EQ(GWCmpVerStr("2.10", "2.9"), -1);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
