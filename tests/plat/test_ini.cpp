/*
 * Exercises reading, setting, removing and deleting INI entries through the GWINI calls, on files
 * in a scratch directory that the fixture makes the configuration directory. The usual test writes
 * a file, makes a call and compares the status, the whole file and often the directory listing, so
 * a leftover temporary file shows up as well as a wrong byte. Tables hold the matching and layout
 * rules; other tests cover size bounds, memory shortage, thread cancellation and processes racing
 * for one file. With a null file name the flags in gw::plat() decide which configuration answers,
 * so those tests set the flags before their calls.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gwapi.h"
#include "plat/groupware_fixture.h"
#include "plat/ini_file.h"
#include "plat/plat_state.h"
#include "support/cancellation.h"
#include "support/child_process.h"
#include "support/descriptors.h"
#include "support/memory_limit.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Plain names such as "test.ini" are looked up in the configuration directory, which is
        // how the calls below reach the scratch files.
        ASSERT_TRUE(gw::plat().configDir.assign(dir.dir()));
        // No configuration mode is chosen, so a null file name leads nowhere until a test sets
        // flags itself.
        gw::plat().flags = 0;
    }

    // Reads a key of a file in the scratch directory with a roomy buffer.
    GWSTATUS get(const char *section, const char *key, std::string &value,
                 const char *file = "test.ini") {
        // Roomy enough for the 3000-byte value used further down; the tests at the line bound
        // bring their own buffer.
        char buffer[4096];
        const GWSTATUS status = GWINIGetString(section, key, buffer, sizeof buffer, file);
        // Copied after failures too, which lets tests check that a failed read leaves an empty
        // text; it relies on the call ending the buffer with a NUL.
        value = buffer;
        return status;
    }

    gwtest::TempDir dir;
};

// --- rewriting -----------------------------------------------------------

struct UpdateCase {
    // Shown through SCOPED_TRACE when the case fails.
    const char *name;
    const char *before;
    const char *section;
    const char *key;
    const char *value;  // null removes
    const char *after;
};

// A replaced line takes the caller's spelling of the key: "KEY=1" set through "key" becomes
// "key=2", while the header keeps its own case. For a new key, "[A]", "x=1", two blank lines and
// "[B]" become "[A]", "x=1", "k=v", two blank lines and "[B]", so the spacing between sections
// survives. A key written with blanks around its equals sign is a different key, so setting it
// adds a second line.
const UpdateCase kUpdates[] = {
    {"new section is appended after an empty line", "[A]\nx=1\n", "B", "k", "v",
     "[A]\nx=1\n\n[B]\nk=v\n"},
    {"last line without line feed gets one before an appended section", "[A]\nx=1", "B", "k",
     "v", "[A]\nx=1\n\n[B]\nk=v\n"},
    {"existing key replaced in place, blank lines kept", "[A]\nx=1\n\nk=old\ny=2\n", "A", "k",
     "new", "[A]\nx=1\n\nk=new\ny=2\n"},
    {"new key goes after the last non-empty line before the next section",
     "[A]\nx=1\n\n\n[B]\nz=3\n", "A", "k", "v", "[A]\nx=1\nk=v\n\n\n[B]\nz=3\n"},
    {"new key at the end of the last section, before trailing blanks", "[A]\nx=1\n\n", "A", "k",
     "v", "[A]\nx=1\nk=v\n\n"},
    {"new key in a section ending without line feed", "[A]\nx=1", "A", "k", "v",
     "[A]\nx=1\nk=v\n"},
    {"section and key match without regard to case", "[Config]\nKEY=1\n", "CONFIG", "key", "2",
     "[Config]\nkey=2\n"},
    {"blanks around the equals sign do not match", "[A]\nk = 1\n", "A", "k", "2",
     "[A]\nk = 1\nk=2\n"},
    {"a longer key does not match", "[A]\nkk=1\n", "A", "k", "2", "[A]\nkk=1\nk=2\n"},
    {"a key alone on its line matches", "[A]\nk\nx=1\n", "A", "k", "2", "[A]\nk=2\nx=1\n"},
    {"a header with text after it matches", "[A] ; main\nk=1\n", "A", "k", "2",
     "[A] ; main\nk=2\n"},
    {"a longer section name does not match", "[AB]\nk=1\n", "A", "k", "2",
     "[AB]\nk=1\n\n[A]\nk=2\n"},
    {"only the first of two equal sections is changed", "[A]\nx=1\n[A]\nk=1\n", "A", "k", "2",
     "[A]\nx=1\nk=2\n[A]\nk=1\n"},
    {"comment lines stay before the new entry", "[A]\n; note\n\n[B]\n", "A", "k", "v",
     "[A]\n; note\nk=v\n\n[B]\n"},
    {"removal keeps the blank lines before the entry", "[A]\nx=1\n\nk=v\ny=2\n", "A", "k",
     nullptr, "[A]\nx=1\n\ny=2\n"},
    {"removal of the last line without line feed", "[A]\nx=1\nk=v", "A", "k", nullptr,
     "[A]\nx=1\n"},
    {"a missing final line feed elsewhere is kept", "[A]\nk=1\nx=2", "A", "k", "3",
     "[A]\nk=3\nx=2"},
    {"a replaced last line keeps its missing line feed", "[A]\nk=1", "A", "k", "2",
     "[A]\nk=2"},
    {"CR LF line ends are kept", "[A]\r\nk=1\r\n\r\nx=2\r\n", "A", "k", "9",
     "[A]\r\nk=9\r\n\r\nx=2\r\n"},
};

TEST_F(IniTest, SetAndRemoveRewriteTheFileAsExpected) {
    for (const UpdateCase &c : kUpdates) {
        SCOPED_TRACE(c.name);
        dir.write("test.ini", c.before);
        // A null value selects removal, so both operations share the table and its checks.
        const GWSTATUS status = c.value ? GWINISetString(c.section, c.key, c.value, "test.ini")
                                        : GWINIRemoveString(c.section, c.key, "test.ini");
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(dir.read("test.ini"), c.after);
        // Nothing but the file itself may remain, in particular no temporary file.
        EXPECT_EQ(dir.entries(), Names{"test.ini"});
    }
}

TEST_F(IniTest, RemovingWhatIsNotThereLeavesTheFileUntouched) {
    const std::string content = "; head\n[A]\nx=1\n\n[B]\ny=2";
    const struct {
        const char *section;
        const char *key;
    } cases[] = {{"A", "k"}, {"C", "x"}, {"A", "y"}, {"B", "x "}};
    // The four cases miss for different reasons: no such key, no such section, a key that exists
    // only in the next section, and a key with a trailing blank, which is not trimmed away. The
    // content lacks a final line feed so that an unwanted rewrite adding one would show.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        dir.write("test.ini", content);
        EXPECT_EQ(GWINIRemoveString(c.section, c.key, "test.ini"), 0u);
        EXPECT_EQ(dir.read("test.ini"), content);
        EXPECT_EQ(dir.entries(), Names{"test.ini"});
    }
}

TEST_F(IniTest, MissingFileIsCreatedBySetButNotByRemove) {
    // Removing from a missing file succeeds, since the entry is already absent, and must not
    // create the file.
    EXPECT_EQ(GWINIRemoveString("A", "k", "test.ini"), 0u);
    EXPECT_FALSE(dir.exists("test.ini"));
    EXPECT_EQ(GWINISetString("A", "k", "v", "test.ini"), 0u);
    EXPECT_EQ(dir.read("test.ini"), "[A]\nk=v\n");
    EXPECT_EQ(dir.entries(), Names{"test.ini"});
    // The mask can be read only by setting it, so it is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(dir.file("test.ini").c_str(), &st), 0);
    // A new file gets the ordinary creation mode; with a mask of 022 that is 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

// A symbolic link to a missing file names the file to create; the link stays.
TEST_F(IniTest, MissingFileIsCreatedAtTheTargetOfASymbolicLink) {
    // The target is relative, so it is resolved against the directory holding the link.
    ASSERT_EQ(symlink("made.ini", dir.file("link.ini").c_str()), 0);
    EXPECT_EQ(GWINISetString("A", "k", "v", "link.ini"), 0u);
    // The content must turn up under the target's name; lstat then looks at the link itself rather
    // than following it.
    EXPECT_EQ(dir.read("made.ini"), "[A]\nk=v\n");
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Processes setting different keys of a file that does not exist yet: one
// of them creates the file, the others add their entries to it, and no
// entry is lost.  Each round lets the processes go at once on a new file.
TEST_F(IniTest, ProcessesCreatingTheSameFileLoseNoEntry) {
    constexpr int kProcesses = 2;
    constexpr int kRounds = 200;
    struct Shared {
        std::atomic<int> round{0};  // the round the processes may start
        std::atomic<int> done{0};   // updates finished, over all rounds
    };
    // Mapped as shared before the processes start, so that they and the test see the same
    // counters; ordinary memory would be private to a process.
    void *memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // Declared before the writers, so the mapping is released after they have been destroyed.
    const std::unique_ptr<void, void (*)(void *)> unmap(
        memory, [](void *m) { munmap(m, sizeof(Shared)); });
    // Constructs the counters in the mapped memory; the mapping owns the storage, so there is no
    // delete.
    Shared *shared = new (memory) Shared;

    auto file_of = [](int round) { return "race" + std::to_string(round) + ".ini"; };
    std::vector<std::unique_ptr<gwtest::Child>> writers;
    for (int p = 0; p < kProcesses; ++p) {
        writers.push_back(std::make_unique<gwtest::Child>([&, p] {
            const std::string key = "k" + std::to_string(p);
            int failures = 0;
            for (int round = 1; round <= kRounds; ++round) {
                // Spins rather than sleeps, to bring the processes to the missing file as close
                // together as possible.
                while (shared->round.load() != round) {
                }
                // A failure is counted instead of ending the loop, because the test waits for this
                // process to report every round.
                failures += GWINISetString("A", key.c_str(), "v", file_of(round).c_str()) != 0;
                // Counted after the update has returned, failed or not, so the total tells when a
                // round is over.
                shared->done.fetch_add(1);
            }
            // At most 200, which still fits in a one-byte exit status without wrapping to 0.
            return failures;
        }));
        ASSERT_TRUE(writers.back()->started());
    }
    for (int round = 1; round <= kRounds; ++round) {
        shared->round.store(round);
        // The count runs over all rounds: after round 3 with two processes it must be 6. Waiting
        // here keeps a slow process from still being at work on the old file when the next round
        // opens.
        ASSERT_TRUE(gwtest::eventually([&] { return shared->done.load() == round * kProcesses; }));
    }
    for (auto &writer : writers) EXPECT_EQ(writer->wait(), 0);

    int lost = 0;
    for (int round = 1; round <= kRounds; ++round)
        for (int p = 0; p < kProcesses; ++p) {
            std::string value;
            // Each process set its own key, so any key that cannot be read back was overwritten by
            // another process's version of the file.
            lost += get("A", ("k" + std::to_string(p)).c_str(), value, file_of(round).c_str()) != 0;
        }
    EXPECT_EQ(lost, 0);
    // One file for each of the 200 rounds; anything beyond that is a leftover.
    EXPECT_EQ(dir.entries().size(), std::size_t(kRounds));  // no temporary file left
}

TEST_F(IniTest, TemporaryNameIsTheFileNameUpToItsFirstDotAndANumber) {
    EXPECT_EQ(gw::ini_temp_name("/cfg/qar.ini", 1), "/cfg/qar1.tmp");
    EXPECT_EQ(gw::ini_temp_name("/cfg/qar.ini", 2), "/cfg/qar2.tmp");
    // The dot in the directory .config does not count: the cut is made in the last path component.
    EXPECT_EQ(gw::ini_temp_name("/home/u/.config/qar.ini", 1), "/home/u/.config/qar1.tmp");
    // Cutting at the first dot turns a.b.ini with number 3 into a3.tmp, not a.b3.tmp.
    EXPECT_EQ(gw::ini_temp_name("/cfg/a.b.ini", 3), "/cfg/a3.tmp");
    EXPECT_EQ(gw::ini_temp_name("/cfg/plain", 1), "/cfg/plain1.tmp");
    EXPECT_EQ(gw::ini_temp_name("qar.ini", 1), "qar1.tmp");
}

TEST_F(IniTest, ExistingTemporaryFileIsNeitherUsedNorRemoved) {
    dir.write("qar.ini", "[A]\nk=1\n");
    // Occupies the name that number 1 would give, so the rewrite has to manage without it.
    dir.write("qar1.tmp", "someone else's");
    EXPECT_EQ(GWINISetString("A", "k", "2", "qar.ini"), 0u);
    EXPECT_EQ(dir.read("qar.ini"), "[A]\nk=2\n");
    EXPECT_EQ(dir.read("qar1.tmp"), "someone else's");
    EXPECT_EQ(dir.entries(), (Names{"qar.ini", "qar1.tmp"}));
}

TEST_F(IniTest, RewriteKeepsModeAndFollowsSymbolicLinks) {
    dir.write("real.ini", "[A]\nk=1\n");
    // Differs from the mode a newly created file would normally have, so a rewrite that forgot to
    // carry the mode over would be noticed.
    ASSERT_EQ(chmod(dir.file("real.ini").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.ini", dir.file("link.ini").c_str()), 0);
    // The update is made through the link, yet the target must change; putting a new file at the
    // link's own name would replace the link and leave real.ini with its old entry.
    EXPECT_EQ(GWINISetString("A", "k", "2", "link.ini"), 0u);
    EXPECT_EQ(dir.read("real.ini"), "[A]\nk=2\n");
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(dir.file("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// --- reading -------------------------------------------------------------

struct ReadCase {
    const char *name;
    const char *content;
    const char *section;
    const char *key;
    // Status 534 stands for an entry that was not found, and the value is then empty.
    GWSTATUS status;
    const char *value;
};

// The key must be followed directly by the equals sign, and everything after the first one belongs
// to the value: "k= a=b " yields " a=b " with its blanks. An entry with an empty value gives the
// same 534 as a missing one, so callers cannot tell the two apart.
const ReadCase kReads[] = {
    {"plain entry", "[A]\nk=v\n", "A", "k", 0, "v"},
    {"case of section and key ignored", "[Config]\nKey=v\n", "cOnFiG", "KEY", 0, "v"},
    {"value copied unchanged", "[A]\nk= a=b \n", "A", "k", 0, " a=b "},
    {"blanks around the equals sign do not match", "[A]\nk = v\n", "A", "k", 534, ""},
    {"empty value reads as missing", "[A]\nk=\n", "A", "k", 534, ""},
    {"key alone reads as missing", "[A]\nk\n", "A", "k", 534, ""},
    {"first matching line wins", "[A]\nk=1\nk=2\n", "A", "k", 0, "1"},
    {"next section ends the search", "[A]\nx=1\n[B]\nk=v\n", "A", "k", 534, ""},
    {"missing section", "[A]\nk=v\n", "B", "k", 534, ""},
    {"CR LF line end is not part of the value", "[A]\r\nk=v\r\n", "A", "k", 0, "v"},
    {"last line without line feed", "[A]\nk=v", "A", "k", 0, "v"},
};

TEST_F(IniTest, GetFindsEntriesByTheMatchingRules) {
    for (const ReadCase &c : kReads) {
        SCOPED_TRACE(c.name);
        dir.write("test.ini", c.content);
        std::string value;
        EXPECT_EQ(get(c.section, c.key, value), c.status);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(IniTest, GetReadsLongLinesWhole) {
    const std::string longValue(3000, 'x');
    dir.write("test.ini", "[A]\nk=" + longValue + "\nnext=1\n");
    std::string value;
    EXPECT_EQ(get("A", "k", value), 0u);
    EXPECT_EQ(value, longValue);
    // Reading the entry after the long one shows that the long line was taken as a single line and
    // not split into pieces.
    EXPECT_EQ(get("A", "next", value), 0u);
    EXPECT_EQ(value, "1");
}

// A file of `size` bytes: section A, comment lines of at most 100 bytes,
// then `tail`.
std::string padded(std::size_t size, const std::string &tail) {
    // With its line feed a filler line is exactly 100 bytes.
    const std::string filler = std::string(99, ';') + "\n";
    std::string text = "[A]\n";
    while (text.size() + filler.size() + tail.size() < size) text += filler;
    // Makes up the exact size with one shorter line. For size 250 and a 4-byte tail the loop stops
    // at 204 bytes, leaving 42: 41 semicolons and a line feed. The strict comparison in the loop
    // leaves at least one byte here, so the subtraction cannot wrap, provided that size exceeds
    // the header and tail together.
    text += std::string(size - text.size() - tail.size() - 1, ';') + "\n";
    return text + tail;
}

// Lines and files are read within bounds; beyond them a file is not read.
// The value buffer is roomy, so the whole line is delivered when read.
TEST_F(IniTest, GetReadsLinesAndFilesWithinTheirBounds) {
    const std::size_t kLine = gw::kIniLineMax;
    const std::size_t kFile = gw::kIniFileMax;
    // The bound counts the key and the equals sign but not the line end, so two bytes go to "k="
    // and the rest to the value.
    const std::string atLine = "k=" + std::string(kLine - 2, 'x');  // kLine bytes
    const struct {
        const char *name;
        std::string content;
        const char *key;
        GWSTATUS status;
        std::size_t valueSize;
    } cases[] = {
        {"a line at the bound", "[A]\n" + atLine + "\n", "k", 0, kLine - 2},
        {"a line at the bound ending in CR LF", "[A]\n" + atLine + "\r\n", "k", 0, kLine - 2},
        {"a last line at the bound", "[A]\n" + atLine, "k", 0, kLine - 2},
        {"a line past the bound", "[A]\n" + atLine + "x\n", "k", 535, 0},
        {"a last line past the bound", "[A]\n" + atLine + "x", "k", 535, 0},
        {"a line past the bound before the key", "[A]\n;" + atLine + "\nk=1\n", "k", 535, 0},
        {"a line past the bound after the key", "[A]\nk=1\n;" + atLine + "\n", "k", 0, 1},
        {"a line past the bound in the listing", "[A]\nk=1\n;" + atLine + "\n", nullptr, 535, 0},
        {"a file at the bound", padded(kFile, "k=1\n"), "k", 0, 1},
        {"a file past the bound", padded(kFile + 1, "k=1\n"), "k", 535, 0},
    };
    // The order of lines matters: an overlong line before the key gives 535, while one after it
    // goes unnoticed because reading stops at the match. A null key has to go through the whole
    // section, so there the same overlong line is met and gives 535.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("test.ini", c.content);
        // Holds the longest value, two bytes below the line bound, together with its NUL.
        std::vector<char> value(kLine + 16, '#');
        EXPECT_EQ(GWINIGetString("A", c.key, value.data(), uint32_t(value.size()), "test.ini"),
                  c.status);
        EXPECT_EQ(std::strlen(value.data()), c.valueSize);
    }
}

// An update reads the file within the same bounds, and refuses to write a
// line or a file past them; the file stays as it was.
TEST_F(IniTest, SetStaysWithinTheBounds) {
    const std::size_t kLine = gw::kIniLineMax;
    const std::string longLine = "[A]\n;" + std::string(kLine, 'x') + "\nk=1\n";
    // Nine bytes are left below the file bound: "key=value" with its line feed is one too many,
    // while "key=valu" fits exactly.
    const std::string nearlyFull = padded(gw::kIniFileMax - 9, "");  // "key=value\n" is 10
    const struct {
        const char *name;
        std::string content;
        std::string key;
        std::string value;
        GWSTATUS status;
    } cases[] = {
        {"a file with a line past the bound", longLine, "k", "2", 535},
        {"an entry line past the bound", "[A]\nk=1\n", "k", std::string(kLine - 1, 'v'), 540},
        {"a long key", "[A]\nk=1\n", std::string(kLine, 'k'), "v", 540},
        {"a file growing past the bound", nearlyFull, "key", "value", 535},
    };
    // Two codes are told apart: 540 refuses an entry line that would itself be too long, and 535 a
    // file that is or would become too large to read back. The value of one less than the line
    // bound gives a line one byte over it, because "k=" adds two.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("test.ini", c.content);
        EXPECT_EQ(GWINISetString("A", c.key.c_str(), c.value.c_str(), "test.ini"), c.status);
        EXPECT_EQ(dir.read("test.ini"), c.content);
        EXPECT_EQ(dir.entries(), Names{"test.ini"});
    }
    // Up to the bounds the entry is written, and reads back.
    dir.write("test.ini", nearlyFull);
    EXPECT_EQ(GWINISetString("A", "key", "valu", "test.ini"), 0u);
    EXPECT_EQ(dir.read("test.ini"), nearlyFull + "key=valu\n");
    dir.write("test.ini", "[A]\nk=1\n");
    // With "k=" in front the line is exactly at the bound, the longest entry that can be written.
    const std::string atBound(kLine - 2, 'v');
    EXPECT_EQ(GWINISetString("A", "k", atBound.c_str(), "test.ini"), 0u);
    std::vector<char> value(kLine + 16);
    EXPECT_EQ(GWINIGetString("A", "k", value.data(), uint32_t(value.size()), "test.ini"), 0u);
    EXPECT_EQ(std::string(value.data()), atBound);
    // A missing file is created with the same limit on its entry.
    EXPECT_EQ(GWINISetString("A", "k", std::string(kLine, 'v').c_str(), "new.ini"), 540u);
    // The refusal comes without leaving an empty or partial file behind.
    EXPECT_FALSE(dir.exists("new.ini"));
}

TEST_F(IniTest, GetCutsValueToTheBuffer) {
    dir.write("test.ini", "[A]\nk=abcdef\n");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // A size of 4 leaves three characters and the NUL. Cutting still answers 0, so the status does
    // not tell a caller that the value is incomplete.
    EXPECT_EQ(GWINIGetString("A", "k", buffer, 4, "test.ini"), 0u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');
}

TEST_F(IniTest, NullKeyListsTheSectionsEntriesThatFitWhole) {
    dir.write("test.ini", "[A]\nx=1\n; note\n\nflag\n[B]\nz=2\n");
    char buffer[32];
    ASSERT_EQ(GWINIGetString("A", nullptr, buffer, sizeof buffer, "test.ini"), 0u);
    // Compared by length because the text holds NULs: entries are separated by one and the list
    // ends with a second. Comment and blank lines are left out, while a key without an equals sign
    // is listed.
    EXPECT_EQ(std::string(buffer, 10), std::string("x=1\0flag\0\0", 10));

    // Room for "x=1", its NUL and the final NUL, not for "flag".
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(GWINIGetString("A", nullptr, buffer, 8, "test.ini"), 0u);
    // "x=1" and its NUL take 4 bytes; "flag" would need 5 more and the final NUL another, 10 in
    // all against a size of 8. The entry is dropped whole rather than cut, and the sixth byte
    // stays untouched.
    EXPECT_EQ(std::string(buffer, 6), std::string("x=1\0\0#", 6));

    // Even the first entry needs 5 bytes with both NULs, so a size of 4 answers as if the section
    // had nothing to list.
    EXPECT_EQ(GWINIGetString("A", nullptr, buffer, 4, "test.ini"), 534u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GWINIGetString("C", nullptr, buffer, sizeof buffer, "test.ini"), 534u);
}

TEST_F(IniTest, UnreadableFileAnswers535) {
    // Starts with a text so that the check shows the failed call emptied it.
    std::string value = "stale";
    EXPECT_EQ(get("A", "k", value, "missing.ini"), 535u);
    EXPECT_EQ(value, "");
    EXPECT_EQ(get("A", "k", value, dir.dir().c_str()), 535u);  // a directory
}

// getline runs out of memory on a line longer than the address space left;
// it then answers -1 without marking the stream as failed.  Reading must
// not take that for the end of the file, and a rewrite must not replace
// the file with the part read so far.
TEST_F(IniTest, FileThatCannotBeReadToItsEndAnswers535AndStaysAsItWas) {
    if (!gwtest::kAddressSpaceLimitUsable) GTEST_SKIP() << "no address space limit here";
    const std::string head = "[A]\nk=1\n";
    constexpr off_t kSize = off_t(1) << 30;  // sparse: one line of zeros after the head
    dir.write("test.ini", head);
    // Extends the file to 1 GiB without writing the data; the added zeros contain no line feed, so
    // they form one huge line.
    ASSERT_EQ(truncate(dir.file("test.ini").c_str(), kSize), 0);

    // Preset to a value that none of the checks expects, so a call that was skipped would show.
    GWSTATUS before = 1, missing = 1, set = 1, removed = 1;
    char value[16] = "stale";
    {
        // Kept to a small block: the results are only stored here and checked after the limit is
        // lifted, since the test framework needs memory to report.
        gwtest::AddressSpaceLimit limit(64 << 20);
        ASSERT_TRUE(limit.active());
        // Calls the function directly with an array on the stack, because the fixture's helper
        // builds a string and could run out of memory itself.
        before = GWINIGetString("A", "k", value, sizeof value, "test.ini");
        missing = GWINIGetString("B", "k", value, sizeof value, "test.ini");
        // Section B can be judged missing only after the whole file has been read, so an
        // incomplete read must stop the update instead of appending to a shortened copy.
        set = GWINISetString("B", "k", "v", "test.ini");
        removed = GWINIRemoveString("B", "k", "test.ini");
    }
    EXPECT_EQ(before, 0u);  // found before the long line
    EXPECT_EQ(missing, 535u);
    EXPECT_EQ(value[0], '\0');
    EXPECT_EQ(set, 535u);
    EXPECT_EQ(removed, 535u);
    struct stat st;
    ASSERT_EQ(stat(dir.file("test.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kSize);
    EXPECT_EQ(dir.entries(), Names{"test.ini"});
}

// Opening a FIFO nobody writes to blocks: killing the reading thread there
// must end the thread, not the process.
TEST_F(IniTest, KillingAThreadBlockedOnTheFileLeavesTheProcessRunning) {
    // Gives the reading thread a place to block for as long as nobody opens the other end.
    ASSERT_EQ(mkfifo(dir.file("fifo.ini").c_str(), 0600), 0);
    // With glibc a cancelled thread unwinds its stack much like an exception, so a noexcept
    // function on the way, or a catch-all that does not rethrow, would abort the process. That
    // shows as 134, which is 128 plus the number of SIGABRT.
    EXPECT_EQ(gwtest::cancel_inside([] {
                  char value[16];
                  GWINIGetString("A", "k", value, sizeof value, "fifo.ini");
              }),
              0)
        << "134: the process aborted";
}

TEST_F(IniTest, RunningOutOfMemoryAnswers258AndLeavesNothingBehind) {
    if (!gwtest::kAddressSpaceLimitUsable) GTEST_SKIP() << "no address space limit here";
    const std::string content = "[A]\nk=1\nx=2\n";
    dir.write("test.ini", content);
    // Built before the limit applies, so that it is the call that runs out of memory and not the
    // test: a copy takes 32 MiB and the limit is 16.
    const std::string huge(32 << 20, 'v');  // the new entry needs a copy of it
    const std::size_t descriptors = gwtest::open_descriptors();

    GWSTATUS set = 0;
    {
        gwtest::AddressSpaceLimit limit(16 << 20);
        ASSERT_TRUE(limit.active());
        set = GWINISetString("A", "k", huge.c_str(), "test.ini");
    }
    EXPECT_EQ(set, 258u);
    EXPECT_EQ(dir.read("test.ini"), content);
    EXPECT_EQ(dir.entries(), Names{"test.ini"});
    // The failed update must have closed whatever it had opened, so the count equals the one taken
    // beforehand.
    EXPECT_EQ(gwtest::open_descriptors(), descriptors);
}

TEST_F(IniTest, FileWithADirectoryIsTakenAsGiven) {
    gwtest::TempDir other;
    other.write("x.ini", "[A]\nk=there\n");
    std::string value;
    EXPECT_EQ(get("A", "k", value, other.file("x.ini").c_str()), 0u);
    EXPECT_EQ(value, "there");
}

// --- arguments -----------------------------------------------------------

TEST_F(IniTest, NullArgumentsAnswerCodesInsteadOfCrashing) {
    dir.write("test.ini", "[A]\nk=v\n");
    std::string value;
    // With a named file a null section simply matches nothing when reading, whereas the writing
    // calls below refuse it with 535.
    EXPECT_EQ(get(nullptr, "k", value), 534u);
    EXPECT_EQ(GWINIGetString("A", "k", nullptr, 10, "test.ini"), 12301u);
    char one[1];
    // Size 0 leaves no room even for the NUL, so it is treated like a null buffer.
    EXPECT_EQ(GWINIGetString("A", "k", one, 0, "test.ini"), 12301u);
    EXPECT_EQ(GWINISetString(nullptr, "k", "v", "test.ini"), 535u);
    EXPECT_EQ(GWINISetString("A", nullptr, "v", "test.ini"), 535u);
    EXPECT_EQ(GWINIRemoveString(nullptr, "k", "test.ini"), 535u);
    EXPECT_EQ(GWINIRemoveString("A", nullptr, "test.ini"), 535u);
    EXPECT_EQ(dir.read("test.ini"), "[A]\nk=v\n");
}

TEST_F(IniTest, LineBreaksInNamesOrValuesAreRefused) {
    dir.write("test.ini", "[A]\nk=v\n");
    // Written as it stands, this value would end the entry and start a section B. A lone carriage
    // return is refused as well, since it would merge into the line end.
    EXPECT_EQ(GWINISetString("A", "k", "one\n[B]", "test.ini"), 540u);
    EXPECT_EQ(GWINISetString("A", "k\r", "v", "test.ini"), 540u);
    EXPECT_EQ(GWINISetString("A\nB", "k", "v", "test.ini"), 540u);
    EXPECT_EQ(dir.read("test.ini"), "[A]\nk=v\n");
}

TEST_F(IniTest, DeleteRemovesTheResolvedFile) {
    dir.write("test.ini", "[A]\n");
    // Answers 1 or 0 for removed or not, in contrast to the status codes of the other calls, where
    // 0 means success.
    EXPECT_EQ(GWINIDelete("test.ini"), 1);
    EXPECT_FALSE(dir.exists("test.ini"));
    EXPECT_EQ(GWINIDelete("test.ini"), 0);
    EXPECT_EQ(GWINIDelete(nullptr), 0);  // no configuration file in this mode
}

// --- the runtime's own configuration (null file) ---------------------------

TEST_F(IniTest, NullFileWithoutAConfigurationModeAnswers534) {
    // The file is there with a matching entry, so the 534 shows that the mode decides and not the
    // presence of qar.ini.
    dir.write("qar.ini", "[A]\nk=v\n");
    std::string value;
    EXPECT_EQ(get("A", "k", value, nullptr), 534u);
    EXPECT_EQ(GWINISetString("A", "k", "w", nullptr), 534u);
    EXPECT_EQ(dir.read("qar.ini"), "[A]\nk=v\n");
}

TEST_F(IniTest, NullFileMeansQarIniInTheConfigurationDirectory) {
    gw::plat().flags = GWPLAT_QARINI;
    dir.write("qar.ini", "[Configuration]\nDirectory=/opt/x/\n");
    std::string value;
    EXPECT_EQ(get("Configuration", "Directory", value, nullptr), 0u);
    EXPECT_EQ(value, "/opt/x/");
    EXPECT_EQ(GWINISetString("Configuration", "Translation", "2", nullptr), 0u);
    // The new entry joins the existing section, so a null file follows the same layout rules as a
    // named one.
    EXPECT_EQ(dir.read("qar.ini"), "[Configuration]\nDirectory=/opt/x/\nTranslation=2\n");
    EXPECT_EQ(GWINIDelete(nullptr), 1);
    EXPECT_FALSE(dir.exists("qar.ini"));
}

TEST_F(IniTest, NullFileInExplicitModeUsesTheVeskoConnectorSection) {
    gwtest::TempDir other;
    other.write("site.ini", "[Configuration]\nk=plain\n[VeskoConnector]\nk=explicit\n");
    // The two flags together make the calls use the explicit file and replace the section the
    // caller names.
    gw::plat().flags = GWPLAT_EXPLICIT | GWPLAT_SECTION;
    gw::plat().explicitFile = other.file("site.ini");
    std::string value;
    // Both sections hold k, so the answer "explicit" shows that the requested section was not the
    // one searched.
    EXPECT_EQ(get("Configuration", "k", value, nullptr), 0u);
    EXPECT_EQ(value, "explicit");
    // A null section is accepted here because the name is replaced anyway; with a named file it
    // answers 534.
    EXPECT_EQ(get(nullptr, "k", value, nullptr), 0u);
    EXPECT_EQ(GWINISetString("Configuration", "n", "1", nullptr), 0u);
    EXPECT_EQ(other.read("site.ini"),
              "[Configuration]\nk=plain\n[VeskoConnector]\nk=explicit\nn=1\n");
}

TEST_F(IniTest, NullFileInGroupwareModeAsksTheGroupwareRuntimeFirst) {
    // Must succeed first, as the fixture library supplies the answers that the groupware mode asks
    // for.
    ASSERT_NE(load_groupware_fixture(), nullptr);
    gw::plat().flags = GWPLAT_GROUPWARE | GWPLAT_QARINI;
    dir.write("qar.ini", "[Configuration]\nTranslation=1\nCenturyBoundary=60\n");
    std::string value;
    EXPECT_EQ(get("Configuration", "Translation", value, nullptr), 0u);
    // qar.ini says 1 for this key, so the 3 comes from the groupware runtime, which has
    // precedence.
    EXPECT_EQ(value, "3");
    EXPECT_EQ(get("Configuration", "CenturyBoundary", value, nullptr), 0u);
    // The groupware runtime does not know this key, so the search falls through to qar.ini.
    EXPECT_EQ(value, "60");
    char small[4];
    EXPECT_EQ(GWINIGetString("Configuration", "Directory", small, sizeof small, nullptr), 0u);
    // Directory is not in qar.ini, so the text comes from the groupware runtime, cut to three
    // characters and the NUL like a value read from a file.
    EXPECT_STREQ(small, "/op");

    // Without qar.ini mode a key the groupware runtime does not know is missing.
    gw::plat().flags = GWPLAT_GROUPWARE;
    EXPECT_EQ(get("Configuration", "CenturyBoundary", value, nullptr), 534u);
    EXPECT_EQ(get("Configuration", "Translation", value, nullptr), 0u);
    EXPECT_EQ(value, "3");
}

}  // namespace
