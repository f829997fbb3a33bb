/*
 * Runs real shell commands and compares the call's status, the command's exit code and the output
 * buffer with expected values. The status stays GW_OK when the command itself fails; its result
 * comes back separately through the exit code pointer. Two tests change state of the whole
 * process, one its standard output and one TMPDIR. The missing shell is tested through
 * gw::command_exec, which takes the shell's path as an argument.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/command_exec.h"
#include "support/temp_dir.h"

namespace {

// Bytes placed behind the stated buffer size; one that no longer holds kFill shows a write past
// that size.
constexpr size_t kGuard = 8;
constexpr char kFill = 'Z';

TEST(CommandExec, ExitCodeAndTheOutputOfAFailingCommand) {
    // Each newline or tab inside the text becomes one blank, and trailing white space goes. With
    // size 5, "ab  cd" is first cut to the four bytes "ab  " and then trimmed to "ab".
    struct Case {
        const char *command;
        uint32_t size;
        int exitCode;
        const char *output;
    } cases[] = {
        {"exit 7", 64, 7, ""},
        {"echo hi", 64, 0, ""},  // success: the buffer is only emptied
        {"echo hi; exit 1", 64, 1, "hi"},
        {"echo err >&2; echo out; exit 3", 64, 3, "err out"},
        {"printf 'a\\n\\tb  \\n\\n'; exit 2", 64, 2, "a  b"},
        {"printf '\\nx\\ty'; exit 1", 64, 1, "\nx y"},  // the first byte is kept
        {"echo abcdefgh; exit 1", 4, 1, "abc"},        // size counts the NUL
        {"printf 'ab  cd'; exit 1", 5, 1, "ab"},       // cut, then trimmed
        {"echo abc; exit 1", 1, 1, ""},
        {"kill -9 $$", 64, 128 + 9, ""},
    };
    for (const Case &c : cases) {
        std::vector<char> memory(c.size + kGuard, kFill);
        int exitCode = -1;
        EXPECT_EQ(GWProcCommandExec(c.command, &exitCode, c.size, memory.data()), gw::GW_OK)
            << c.command;
        EXPECT_EQ(exitCode, c.exitCode) << c.command;
        EXPECT_STREQ(memory.data(), c.output) << c.command;
        EXPECT_EQ(std::string(memory.data() + c.size, kGuard), std::string(kGuard, kFill))
            << c.command;
    }
}

TEST(CommandExec, WithoutABufferTheOutputGoesToOurStandardOutput) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    int file = open(dir.file("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // Text still held by stdio would otherwise land in the file once descriptor 1 points there,
    // and spoil the comparison below.
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    close(file);

    int noBuffer = -1, noSize = -1;
    char untouched = kFill;
    // A null buffer and a size of 0 each turn capturing off, even when the other argument is
    // usable.
    GWSTATUS noBufferStatus = GWProcCommandExec("echo one; exit 4", &noBuffer, 64, nullptr);
    GWSTATUS noSizeStatus = GWProcCommandExec("echo two; exit 5", &noSize, 0, &untouched);
    GWSTATUS noExitCodeStatus = GWProcCommandExec("echo three", nullptr, 0, nullptr);

    // Standard output is put back before the checks, so that their failure messages do not go into
    // the file.
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(noBufferStatus, gw::GW_OK);
    EXPECT_EQ(noSizeStatus, gw::GW_OK);
    EXPECT_EQ(noExitCodeStatus, gw::GW_OK);
    EXPECT_EQ(noBuffer, 4);
    EXPECT_EQ(noSize, 5);
    EXPECT_EQ(untouched, kFill);
    EXPECT_EQ(dir.read("stdout"), "one\ntwo\nthree\n");
}

TEST(CommandExec, TheCaptureFileDoesNotOutliveTheCommand) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(setenv("TMPDIR", dir.path().c_str(), 1), 0);
    char buffer[32];
    int exitCode = 0;
    // The command has to fail here, because a successful one leaves the buffer empty and "kept"
    // could not show that output was captured.
    EXPECT_EQ(GWProcCommandExec("echo kept; exit 1", &exitCode, sizeof buffer, buffer), gw::GW_OK);
    EXPECT_EQ(exitCode, 1);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(dir.entries(), std::vector<std::string>());
}

TEST(CommandExec, AMissingShellAnswers516) {
    char buffer[16];
    std::memset(buffer, kFill, sizeof buffer);
    int exitCode = -1;
    EXPECT_EQ(gw::command_exec("/nonexistent/sh", "exit 0", &exitCode, sizeof buffer, buffer),
              gw::GWE_EXEC);
    // The code started at -1, so 0 shows that the call writes it even when no shell ran.
    EXPECT_EQ(exitCode, 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(gw::command_exec("/nonexistent/sh", nullptr, &exitCode, 0, nullptr), gw::GWE_EXEC);
}

TEST(CommandExec, ANullCommandAsksWhetherThereIsAShell) {
    int exitCode = 0;
    EXPECT_EQ(GWProcCommandExec(nullptr, &exitCode, 0, nullptr), gw::GW_OK);
    EXPECT_EQ(exitCode, 1);
}

}  // namespace
