/*
 * Checks directory listing by pattern through GWFileListFirst, GWFileListNext and GWFileListClose.
 * The helper list() walks a whole listing in that order and collects the names, while checking the
 * rules for the context on the way; the tests then compare the collected set and the first status.
 * An open context must be closed, and a first call that fails hands out none.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

#include "gwapi.h"
#include "plat/plat_state.h"
#include "support/temp_dir.h"

namespace {

using Names = std::set<std::string>;

class FileListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        // The name .hidden separates two rules: names starting with a dot are listed, while "."
        // and ".." are not.
        for (const char *name : {"a.gwx", "b.gwx", "c.txt", ".hidden"}) dir.write(name, "x");
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    }

    // Every name a listing yields; the status of the first call goes to first.
    static Names list(const char *directory, const char *pattern, GWSTATUS *first) {
        Names names;
        char name[GW_NAME_MAX];
        GWFILELIST context = nullptr;
        *first = GWFileListFirst(directory, pattern, name, &context);
        // Status 12290 and the like come with no context, so this path has nothing to close.
        if (*first != 0) {
            EXPECT_EQ(context, nullptr);
            return names;
        }
        EXPECT_NE(context, nullptr);
        do {
            // The first name is already in the buffer, hence the do loop; insert reports false for
            // a name seen before.
            EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
        } while (GWFileListNext(name, context) == 0);
        // Reaching the end also empties the name buffer.
        EXPECT_STREQ(name, "");
        EXPECT_EQ(GWFileListNext(name, context), 12290u);  // stays at the end
        EXPECT_EQ(GWFileListClose(context), 0u);
        return names;
    }

    gwtest::TempDir dir;
};

TEST_F(FileListTest, ListsEntryNamesWithoutDotEntries) {
    // A set, because the order in which a directory yields its entries is not fixed.
    const Names all{"a.gwx", "b.gwx", "c.txt", ".hidden", "sub"};
    GWSTATUS status;
    EXPECT_EQ(list(dir.path().c_str(), "*", &status), all);
    EXPECT_EQ(status, 0u);
    // A trailing slash changes nothing, and a null or empty pattern selects the same names as "*".
    EXPECT_EQ(list((dir.path() + "/").c_str(), nullptr, &status), all);
    EXPECT_EQ(list(dir.path().c_str(), "", &status), all);
}

TEST_F(FileListTest, PatternSelectsNames) {
    GWSTATUS status;
    EXPECT_EQ(list(dir.path().c_str(), "*.gwx", &status), (Names{"a.gwx", "b.gwx"}));
    EXPECT_EQ(list(dir.path().c_str(), "?.t*", &status), (Names{"c.txt"}));
    EXPECT_EQ(list(dir.path().c_str(), "[ab].*", &status), (Names{"a.gwx", "b.gwx"}));
}

TEST_F(FileListTest, NothingMatchingAnswersLastValueWithoutContext) {
    GWSTATUS status;
    EXPECT_TRUE(list(dir.path().c_str(), "*.qar", &status).empty());
    EXPECT_EQ(status, 12290u);
    EXPECT_TRUE(list(dir.file("sub").c_str(), "*", &status).empty());  // empty directory
    EXPECT_EQ(status, 12290u);
    // A directory that does not exist gives the same answer as an empty one, so callers cannot
    // tell them apart.
    EXPECT_TRUE(list(dir.file("missing").c_str(), "*", &status).empty());
    EXPECT_EQ(status, 12290u);
}

TEST_F(FileListTest, NoDirectoryMeansTheInstallDirectory) {
    GWSTATUS status;
    EXPECT_TRUE(list(nullptr, "*", &status).empty());  // none set yet
    EXPECT_EQ(status, 12290u);
    // Null and "" both stand for this directory, but the pattern still applies.
    ASSERT_TRUE(gw::plat().installDir.assign(dir.path() + "/"));
    EXPECT_EQ(list(nullptr, "*.gwx", &status), (Names{"a.gwx", "b.gwx"}));
    EXPECT_EQ(list("", "c*", &status), (Names{"c.txt"}));
}

TEST_F(FileListTest, ArgumentErrors) {
    char name[GW_NAME_MAX] = "stale";
    EXPECT_EQ(GWFileListFirst(dir.path().c_str(), "*", name, nullptr), 12302u);
    EXPECT_STREQ(name, "");
    // Starts as a non-null pointer so that the check below proves the call cleared it.
    GWFILELIST context = reinterpret_cast<GWFILELIST>(name);
    EXPECT_EQ(GWFileListFirst(dir.path().c_str(), "*", nullptr, &context), 12302u);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(GWFileListNext(name, nullptr), 528u);
    EXPECT_EQ(GWFileListClose(nullptr), 528u);
}

}  // namespace
