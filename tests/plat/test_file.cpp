/*
 * Runs the GWFile calls and GWMkDir against real files in a scratch directory owned by the
 * fixture. A handle from GWFileOpen passes through reads, writes and seeks to GWFileClose, and the
 * outcome is checked twice: by what the calls answer and by the bytes found in the file
 * afterwards. Open modes are driven by a table, so a new mode needs a row rather than a test. Some
 * tests also depend on process-wide state: the current directory and the texts held by gw::plat().
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "gwapi.h"
#include "plat/plat_state.h"
#include "support/temp_dir.h"

namespace {

class FileTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    gwtest::TempDir dir;
};

// What a mode does to an existing file holding "hello" when the test reads
// one byte, writes "X" at the start, and reads the first byte again.
struct ModeCase {
    // Without GWFILE_BINARY; the test runs a row once as it stands and once with that bit added.
    uint32_t bits;
    char firstRead;   // 0: nothing could be read
    char secondRead;
    const char *content;
    // A mode that does not create the file must answer 552 for a missing one.
    bool createsMissing;
};

// Take 0xF: the first read gives 'h', then the write lands at the end despite the seek to the
// start, so the second read is still 'h' and the file holds "helloX". With 0x6 the file is emptied
// on opening and the handle cannot read, hence 0 twice and just "X".
const ModeCase kModes[] = {
    {0x1, 'h', 'h', "hello", false},   // "r"
    {0x3, 'h', 'X', "Xello", false},   // "r+"
    {0xA, 'h', 'X', "Xello", false},   // "r+"
    {0xB, 'h', 'X', "Xello", false},   // "r+"
    {0x6, 0, 0, "X", true},            // "w"
    {0x7, 0, 'X', "X", true},          // "w+"
    {0xE, 0, 0, "helloX", true},       // "a"
    {0xF, 'h', 'h', "helloX", true},   // "a+"
};

// Answers 0 when no byte could be read, which is unambiguous here because the test files hold no
// NUL bytes.
char read_one(FILE *file) {
    char c = 0;
    return GWFileRead(file, 1, &c) == 1 ? c : 0;
}

TEST_F(FileTest, OpenModeTable) {
    for (uint32_t binary : {0u, GWFILE_BINARY}) {
        for (const ModeCase &m : kModes) {
            const uint32_t mode = m.bits | binary;
            SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << mode);
            // The previous pass changed the file, so it is put back before the next mode is tried.
            dir.write("f", "hello");
            FILE *file = nullptr;
            ASSERT_EQ(GWFileOpen(dir.file("f").c_str(), mode, &file), 0u);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(read_one(file), m.firstRead);
            // Besides moving to the start, this is the positioning call C requires on an update
            // stream when a write follows a read.
            EXPECT_EQ(GWFileSeek(file, GWSEEK_START, 0), 0);
            // The result is not checked because a read-only mode writes nothing; the content
            // comparison below covers both outcomes.
            GWFileWrite(file, 1, "X");
            // Needed again between the write and the next read, for the same C stream rule.
            GWFileSeek(file, GWSEEK_START, 0);
            EXPECT_EQ(read_one(file), m.secondRead);
            EXPECT_EQ(GWFileClose(file), 0);
            // Compared after the close, when buffered output has reached the file.
            EXPECT_EQ(dir.read("f"), m.content);

            const std::string missing = dir.file("missing");
            const GWSTATUS status = GWFileOpen(missing.c_str(), mode, &file);
            EXPECT_EQ(status, m.createsMissing ? 0u : 552u);
            EXPECT_EQ(file != nullptr, m.createsMissing);
            EXPECT_EQ(GWFileExist(missing.c_str()), m.createsMissing ? 1 : 0);
            if (file) GWFileClose(file);
            // Clears what a creating mode made, so that the next mode finds the name missing
            // again.
            GWFileDelete(missing.c_str());
        }
    }
}

// Status 0 does not prove that a file was opened: for these modes the call succeeds with a null
// handle, so a caller has to look at the pointer too.
TEST_F(FileTest, ModesOutsideTheTableGiveNoHandle) {
    dir.write("f", "hello");
    for (uint32_t bits : {0x0u, 0x2u, 0x4u, 0x5u, 0x8u, 0x9u, 0xCu, 0xDu, 0x10u, 0x12u}) {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << bits);
        FILE *file = reinterpret_cast<FILE *>(&bits);  // must be cleared
        EXPECT_EQ(GWFileOpen(dir.file("f").c_str(), bits, &file), 0u);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(GWFileOpen(dir.file("new").c_str(), bits, &file), 0u);
        EXPECT_EQ(GWFileExist(dir.file("new").c_str()), 0);
    }
    EXPECT_EQ(dir.read("f"), "hello");
}

TEST_F(FileTest, OpenFailures) {
    EXPECT_EQ(GWFileOpen(dir.file("f").c_str(), GWFILE_READ, nullptr), 12301u);
    FILE *file = nullptr;
    // Mode 0x6 creates files but not the directories above them.
    EXPECT_EQ(GWFileOpen(dir.file("no/such/dir").c_str(), 0x6, &file), 552u);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(GWFileOpen(nullptr, GWFILE_READ, &file), 552u);
}

TEST_F(FileTest, ReadWriteSeekAndFlush) {
    FILE *file = nullptr;
    ASSERT_EQ(GWFileOpen(dir.file("data").c_str(), 0x7 | GWFILE_BINARY, &file), 0u);
    EXPECT_EQ(GWFileWrite(file, 10, "0123456789"), 10u);
    EXPECT_EQ(GWFileFlush(file), 0);
    // Read through a separate path while the handle is still open, so the bytes must have left the
    // stream's buffer.
    EXPECT_EQ(dir.read("data"), "0123456789");  // visible after the flush

    // Unlike fseek, the answer is the new position: 3 from the start, then 3 + 2 = 5, then 10 - 1
    // = 9 from the end.
    EXPECT_EQ(GWFileSeek(file, GWSEEK_START, 3), 3);
    EXPECT_EQ(GWFileSeek(file, GWSEEK_CURRENT, 2), 5);
    EXPECT_EQ(GWFileSeek(file, GWSEEK_END, -1), 9);
    EXPECT_EQ(GWFileSeek(file, 0, 1), 0);  // unknown origins do not move
    EXPECT_EQ(GWFileSeek(file, 4, 1), 0);
    // A zero move reports the position, still 9 after the two refused seeks.
    EXPECT_EQ(GWFileSeek(file, GWSEEK_CURRENT, 0), 9);

    GWFileSeek(file, GWSEEK_START, 6);
    char buffer[8] = {};
    // Ten bytes less the position 6 leaves four; the zeroed buffer supplies the NUL for the
    // comparison below.
    EXPECT_EQ(GWFileRead(file, sizeof buffer, buffer), 4u);  // short at the end
    EXPECT_STREQ(buffer, "6789");
    EXPECT_EQ(GWFileClose(file), 0);
    EXPECT_EQ(GWFileRead(nullptr, 1, buffer), 0u);
    EXPECT_EQ(GWFileWrite(nullptr, 1, buffer), 0u);
}

TEST_F(FileTest, ExistAndDelete) {
    dir.write("f", "x");
    EXPECT_EQ(GWFileExist(dir.file("f").c_str()), 1);
    EXPECT_EQ(GWFileExist(dir.path().c_str()), 1);
    EXPECT_EQ(GWFileExist(dir.file("missing").c_str()), 0);
    EXPECT_EQ(GWFileExist(nullptr), 0);

    EXPECT_EQ(GWFileDelete(dir.file("f").c_str()), 1);
    EXPECT_EQ(GWFileExist(dir.file("f").c_str()), 0);
    EXPECT_EQ(GWFileDelete(dir.file("f").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    EXPECT_EQ(GWFileDelete(dir.file("sub").c_str()), 0);  // files only
    EXPECT_EQ(GWFileExist(dir.file("sub").c_str()), 1);
}

TEST_F(FileTest, CurrentDirectoryNeverOverrunsTheBuffer) {
    char real[PATH_MAX];
    // The scratch path may run through symbolic links, while the current directory is reported
    // resolved, so the expected text is resolved first.
    ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
    ASSERT_EQ(GWFileSetDir(dir.path().c_str()), 1);

    char buffer[PATH_MAX + 8];
    ASSERT_EQ(GWFileGetDir(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, real);

    // One byte short (no room for the NUL): 0, an empty text, and nothing
    // written past the given size.
    const size_t shortSize = std::strlen(real);
    // The fill character makes a write beyond the stated size visible.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GWFileGetDir(buffer, uint32_t(shortSize)), 0);
    EXPECT_EQ(buffer[0], '\0');
    // Starts at the stated size, since bytes below it may have been changed.
    for (size_t i = shortSize; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#');
    EXPECT_EQ(GWFileGetDir(buffer, 0), 0);
    EXPECT_EQ(GWFileGetDir(nullptr, 100), 0);

    EXPECT_EQ(GWFileSetDir(nullptr), 0);
    EXPECT_EQ(GWFileSetDir(""), 0);
    EXPECT_EQ(GWFileSetDir(dir.file("missing").c_str()), 0);
    ASSERT_EQ(GWFileGetDir(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, real);  // failures leave it where it was
}

TEST_F(FileTest, DirectoryTextsComeFromThePlatformState) {
    // These checks need platform state in which the three directories have not been set yet.
    EXPECT_STREQ(GWFileExeDir(), "");
    EXPECT_STREQ(GWFileIniDir(), "");
    EXPECT_STREQ(GWFilePipeDir(), "");
    ASSERT_TRUE(gw::plat().installDir.assign("/opt/vesko/"));
    ASSERT_TRUE(gw::plat().configDir.assign("/etc/vesko/"));
    ASSERT_TRUE(gw::plat().tempDir.assign("/tmp/"));
    EXPECT_STREQ(GWFileExeDir(), "/opt/vesko/");
    EXPECT_STREQ(GWFileIniDir(), "/etc/vesko/");
    EXPECT_STREQ(GWFilePipeDir(), "/tmp/");
}

// Follows symbolic links, and counts a path that cannot be examined as no directory.
bool is_dir(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(FileTest, MkDirCreatesEveryMissingLevel) {
    EXPECT_EQ(GWMkDir(dir.file("a/b/c").c_str()), 1);
    EXPECT_TRUE(is_dir(dir.file("a/b/c")));
    EXPECT_EQ(GWMkDir(dir.file("a/b/c").c_str()), 1);  // already there
    // Doubled and trailing slashes add no level: the result is a/x/y.
    EXPECT_EQ(GWMkDir(dir.file("a//x/y/").c_str()), 1);
    EXPECT_TRUE(is_dir(dir.file("a/x/y")));

    dir.write("plain", "x");
    // An existing path counts as success only if it is a directory, and a plain file cannot serve
    // as a parent either.
    EXPECT_EQ(GWMkDir(dir.file("plain").c_str()), 0);
    EXPECT_EQ(GWMkDir(dir.file("plain/sub").c_str()), 0);
    EXPECT_EQ(GWMkDir(""), 0);
    EXPECT_EQ(GWMkDir(nullptr), 0);
}

}  // namespace
