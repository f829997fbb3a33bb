/*
 * Exercises the environment calls and the search of a PATH-like variable for a file. The first
 * tests set, read and refuse variables of this process. FindPathTest then builds a small directory
 * tree, names parts of it in GW_TEST_PATH and checks which directory GWFindPath writes to the out
 * buffer. Searches that need a killed thread or fewer privileges run apart from the test's own
 * thread, and their outcome comes back as a number.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "gwapi.h"
#include "support/cancellation.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

TEST(Environment, PutEnvQuotesTheValue) {
    ASSERT_EQ(GWPlatPutEnv("A", "x"), 0u);
    char buffer[16];
    uint32_t length = 10;
    ASSERT_EQ(GWPlatGetEnv("A", buffer, &length), 0u);
    EXPECT_STREQ(buffer, "\"x\"");
    // The stored value includes the quotes, so "x" has length 3; the closing NUL is not counted.
    EXPECT_EQ(length, 3u);

    ASSERT_EQ(GWPlatPutEnv("A", nullptr), 0u);
    EXPECT_STREQ(getenv("A"), "\"\"");
}

TEST(Environment, PutEnvRefusesNamesTheSystemRefuses) {
    EXPECT_EQ(GWPlatPutEnv("B=C", "x"), 531u);
    // Shows that the refused name did not slip through as a variable B whose value starts with
    // "C".
    EXPECT_EQ(getenv("B"), nullptr);
    EXPECT_EQ(GWPlatPutEnv("", "x"), 531u);
    EXPECT_EQ(GWPlatPutEnv(nullptr, "x"), 531u);
}

TEST(Environment, GetEnvCopiesAtMostTheGivenLength) {
    ASSERT_EQ(setenv("GW_TEST_VALUE", "abcdef", 1), 0);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // The length goes both ways: on entry the most characters to copy, on return the number
    // copied. The NUL comes on top, so the buffer needs length + 1 bytes. With 3, "abcdef" becomes
    // "abc" with its NUL in buffer[3].
    uint32_t length = 3;
    ASSERT_EQ(GWPlatGetEnv("GW_TEST_VALUE", buffer, &length), 0u);
    EXPECT_EQ(length, 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');  // length + 1 bytes written, no more

    length = sizeof buffer - 1;
    ASSERT_EQ(GWPlatGetEnv("GW_TEST_VALUE", buffer, &length), 0u);
    EXPECT_EQ(length, 6u);
    EXPECT_STREQ(buffer, "abcdef");
}

TEST(Environment, GetEnvOfUnsetVariableAndNullArguments) {
    unsetenv("GW_TEST_UNSET");
    // Old text in the buffer shows that a failed lookup empties it instead of leaving it alone.
    char buffer[8] = "stale";
    uint32_t length = 5;
    EXPECT_EQ(GWPlatGetEnv("GW_TEST_UNSET", buffer, &length), 530u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(GWPlatGetEnv("PATH", nullptr, &length), 12301u);
    EXPECT_EQ(GWPlatGetEnv("PATH", buffer, nullptr), 12301u);
}

// Three directories have an entry tool.cfg, but the one in d1 is itself a directory. A search that
// tested only for existence would stop at d1, which is why the lists start with it.
class FindPathTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // The permission test may search as another user, who must be able to pass through this
        // directory.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        for (const char *d : {"d1", "d2", "d3"}) ASSERT_EQ(GWMkDir(dir.file(d).c_str()), 1);
        dir.write("d2/tool.cfg", "x");
        dir.write("d3/tool.cfg", "x");
        ASSERT_EQ(mkdir(dir.file("d1/tool.cfg").c_str(), 0755), 0);  // not a file
        std::memset(out, '#', sizeof out);
    }

    // GW_TEST_PATH is the PATH-like variable the tests search.
    void set_path(const std::string &list) {
        ASSERT_EQ(setenv("GW_TEST_PATH", list.c_str(), 1), 0);
    }
    std::string sub(const char *name) const { return dir.file(name); }

    // Relies on the fill from SetUp, so it says something only before the first successful search
    // of a test has written to the buffer.
    bool untouched() const {
        for (char c : out)
            if (c != '#') return false;
        return true;
    }

    gwtest::TempDir dir;
    char out[GW_PATH_MAX + 16];
};

TEST_F(FindPathTest, AcceptsColonsAndSemicolonsAndSkipsEmptyEntries) {
    const struct {
        std::string list;
        std::string found;
    } cases[] = {
        {sub("d1") + ":" + sub("d2"), sub("d2") + "/"},
        {sub("d1") + ";" + sub("d3"), sub("d3") + "/"},
        {"::" + sub("d3") + "/;" + sub("d2"), sub("d3") + "/"},  // no doubled '/'
        {sub("d2") + ":" + sub("d3"), sub("d2") + "/"},          // first one wins
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        set_path(c.list);
        ASSERT_EQ(GWFindPath("GW_TEST_PATH", out, "tool.cfg", 0), 1);
        EXPECT_EQ(std::string(out), c.found);
    }
}

TEST_F(FindPathTest, FailureLeavesTheOutDirectoryAlone) {
    set_path(sub("d1") + "::" + sub("missing"));
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, "tool.cfg", 0), 0);
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, "other.cfg", 0), 0);
    unsetenv("GW_TEST_UNSET");
    EXPECT_EQ(GWFindPath("GW_TEST_UNSET", out, "tool.cfg", 0), 0);
    EXPECT_EQ(GWFindPath(nullptr, out, "tool.cfg", 0), 0);
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, nullptr, 0), 0);
    EXPECT_TRUE(untouched());
}

TEST_F(FindPathTest, SkipsDirectoriesTooLongForTheOutBuffer) {
    // Grows by 201 characters a step until the path is at least GW_PATH_MAX + 100 long. The file
    // in it is then shown to exist, so the failed search can only come from the length.
    std::string deep = dir.path();
    while (deep.size() < GW_PATH_MAX + 100) deep += "/" + std::string(200, 'L');
    ASSERT_EQ(GWMkDir(deep.c_str()), 1);
    std::ofstream(deep + "/tool.cfg") << "x";
    ASSERT_TRUE(GWFileExist((deep + "/tool.cfg").c_str()));

    set_path(deep);
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, "tool.cfg", 0), 0);
    EXPECT_TRUE(untouched());
    // An entry that is too long is passed over and does not end the search: d2 behind it is still
    // found.
    set_path(deep + ":" + sub("d2"));
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, "tool.cfg", 0), 1);
    EXPECT_EQ(std::string(out), sub("d2") + "/");
}

// The read-only test opens each candidate, a cancellation point: killing
// the searching thread there must end the thread, not the process.
TEST_F(FindPathTest, KillingTheSearchingThreadLeavesTheProcessRunning) {
    set_path(sub("d1") + ":" + sub("d2"));
    // The thread gets a buffer of its own inside the lambda. 134 is 128 + 6, the number of
    // SIGABRT.
    EXPECT_EQ(gwtest::cancel_inside([] {
                  char found[GW_PATH_MAX];
                  GWFindPath("GW_TEST_PATH", found, "tool.cfg", 1);
              }),
              0)
        << "134: the process aborted";
}

TEST_F(FindPathTest, ReadOnlyTestRejectsAWritableFile) {
    set_path(sub("d2"));
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, "tool.cfg", 1), 0);
    EXPECT_TRUE(untouched());
    // The same file is found once the last argument is 0, so its write permission was the reason
    // for the refusal.
    EXPECT_EQ(GWFindPath("GW_TEST_PATH", out, "tool.cfg", 0), 1);
}

// Runs the check in a child process; as root the child first becomes
// "nobody", since permission bits do not hold root back.  Answers the
// child's exit code (0 = every check held).
int run_unprivileged(const std::function<int()> &check) {
    // The ids are dropped in a child because the test process could not take root back afterwards.
    // The group has to go first: after setuid the process may no longer change it. 100 stays clear
    // of the codes 1 to 4 that the check returns.
    gwtest::Child child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        return check();
    });
    return child.wait();
}

TEST_F(FindPathTest, PermissionBitsDecideReadableAndReadOnly) {
    dir.write("d1/locked.cfg", "x");
    ASSERT_EQ(chmod(dir.file("d1/locked.cfg").c_str(), 0444), 0);
    dir.write("d1/secret.cfg", "x");
    ASSERT_EQ(chmod(dir.file("d1/secret.cfg").c_str(), 0000), 0);
    set_path(sub("d1"));
    const std::string expected = sub("d1") + "/";

    // A failed expectation inside a forked child would not reach the parent's results, so each
    // step returns its own number.
    const int result = run_unprivileged([&] {
        char found[GW_PATH_MAX];
        if (GWFindPath("GW_TEST_PATH", found, "locked.cfg", 1) != 1) return 1;
        if (expected != found) return 2;
        if (GWFindPath("GW_TEST_PATH", found, "locked.cfg", 0) != 1) return 3;
        if (GWFindPath("GW_TEST_PATH", found, "secret.cfg", 0) != 0) return 4;
        return 0;
    });
    EXPECT_EQ(result, 0) << "1/2: read-only file not found, 3: not found as readable, "
                            "4: unreadable file found, 100: could not drop privileges";
}

}  // namespace
