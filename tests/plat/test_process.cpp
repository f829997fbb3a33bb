/*
 * Starts real programs through GWProcShellExec and checks from outside, by signal, /proc, priority
 * and session, what became of them. A handle is given up by wait, kill or free, and each of them
 * sets the caller's variable to null. Wait and kill have reaped the child when they return, so its
 * pid is gone at once. A freed child, or one started without a handle, runs on and is reaped in
 * the background, which the helpers below detect by polling.
 */
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/codes.h"
#include "gwapi.h"
#include "plat/process.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Signal 0 only probes. A zombie still answers it, so ESRCH shows that the child was reaped and
// did not merely end.
bool process_gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

// True while `pid` is still a child of this process, running or a zombie.
bool is_our_child(pid_t pid) {
    // Read with plain stdio: the process may vanish while its stat file is
    // being read, which is an answer here, not an error.
    std::string stat;
    if (FILE *in = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char chunk[512];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) stat.append(chunk, n);
        std::fclose(in);
    }
    // The program name stands in parentheses and may itself hold spaces or a ')', so parsing
    // starts after the last one: "7 (a) b) S 5" gives state S and parent 5.
    size_t close = stat.rfind(')');
    // A process that is already gone leaves the text empty and ends up here, as not ours.
    if (close == std::string::npos) return false;
    char state = 0;
    long parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return false;
    // Comparing the parent keeps a stranger that was given the same pid from counting as our
    // child.
    return parent == getpid();
}

// True once `pid` is no longer a child of ours: it ended and somebody
// reaped it.
bool reaped_eventually(pid_t pid) {
    // Only looks, since a waitpid here would reap the child itself and hide that nobody else had.
    return gwtest::eventually([&] { return !is_our_child(pid); });
}

// The file's text once it holds a complete line; empty when it does not.
std::string line_eventually(const gwtest::TempDir &dir, const char *name) {
    std::string text;
    // The shell creates the file before echo fills it, so a file that exists may still be empty;
    // the newline marks the text as complete.
    const bool complete = gwtest::eventually([&] {
        text = dir.read(name);
        return !text.empty() && text.back() == '\n';
    });
    return complete ? text : std::string();
}

TEST(Process, ShellExecStartsAProgramAndWaitCollectsIt) {
    GWPROCESS process = nullptr;
    ASSERT_EQ(GWProcShellExec("/bin/sh -c \"exit 3\"", &process, 0, 0), gw::GW_OK);
    ASSERT_NE(process, nullptr);
    // Taken before the wait, which clears the handle.
    pid_t pid = gw::process_id(process);
    ASSERT_GT(pid, 0);
    // The wait tells that the child ended, not how: exit code 3 still answers GW_OK.
    EXPECT_EQ(GWProcProcessWait(&process), gw::GW_OK);
    EXPECT_EQ(process, nullptr);
    EXPECT_TRUE(process_gone(pid));
}

TEST(Process, QuotedArgumentsOfALongCommandLineReachTheProgram) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Field splitting off, so that the shell prints each argument whole;
    // the empty one only shows in the count ($#).
    std::string line = "/bin/sh -c \"IFS=; printf '<%s>' $# $0 $1 $2 $3 > " + dir.file("out") +
                       "\" \"a b\" \"\" c /a/long/path/that/makes/the/command/line/longer";
    ASSERT_GT(line.size(), 79u);
    GWPROCESS process = nullptr;
    ASSERT_EQ(GWProcShellExec(line.c_str(), &process, 0, 0), gw::GW_OK);
    ASSERT_EQ(GWProcProcessWait(&process), gw::GW_OK);
    // The first word after the script becomes $0, so $# counts three: the empty one, c and the
    // path. Unquoted, the empty $1 vanishes from printf's arguments, and <3> is its only trace.
    EXPECT_EQ(dir.read("out"), "<3><a b><c></a/long/path/that/makes/the/command/line/longer>");
}

TEST(Process, KillEndsALongSleeperAndReapsIt) {
    GWPROCESS process = nullptr;
    ASSERT_EQ(GWProcShellExec("sleep 30", &process, 0, 0), gw::GW_OK);
    pid_t pid = gw::process_id(process);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(GWProcProcessKill(&process), gw::GW_OK);
    EXPECT_EQ(process, nullptr);
    EXPECT_TRUE(process_gone(pid));
    // The handle is null by now: killing nothing succeeds, while waiting for nothing is a failure.
    EXPECT_EQ(GWProcProcessKill(&process), gw::GW_OK);
    EXPECT_EQ(GWProcProcessWait(&process), gw::GWE_PROCESS_WAIT);
}

TEST(Process, ProgramsThatCannotStartAnswer516) {
    const char *lines[] = {"/nonexistent/program", "gw-no-such-program-anywhere -x",
                           "/tmp", "", "  \t", nullptr};
    for (const char *line : lines) {
        // A leftover value that is not null makes the clearing visible; a failure that left the
        // handle alone would still show &stale.
        int stale = 0;
        GWPROCESS process = &stale;
        EXPECT_EQ(GWProcShellExec(line, &process, 0, 0), gw::GWE_EXEC) << (line ? line : "(null)");
        EXPECT_EQ(process, nullptr);
    }
}

TEST(Process, NullReferencesAndHandles) {
    GWPROCESS none = nullptr;
    EXPECT_EQ(GWProcProcessWait(nullptr), gw::GWE_PROCESS_WAIT);
    EXPECT_EQ(GWProcProcessWait(&none), gw::GWE_PROCESS_WAIT);
    EXPECT_EQ(GWProcProcessKill(nullptr), gw::GWE_PROCESS_KILL);
    EXPECT_EQ(GWProcProcessKill(&none), gw::GW_OK);
    EXPECT_EQ(GWProcProcessFree(nullptr), gw::GW_OK);
    EXPECT_EQ(GWProcProcessFree(&none), gw::GW_OK);
    EXPECT_EQ(GWProcSigHndlrSet(), gw::GW_OK);
    EXPECT_EQ(GWProcSigHndlrUnset(), gw::GW_OK);
}

TEST(Process, AChildStartedWithoutAHandleIsReaped) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Without a handle to ask, the test learns the pid from the child itself, through $$.
    std::string line = "/bin/sh -c \"echo $$ > " + dir.file("pid") + "\"";
    ASSERT_EQ(GWProcShellExec(line.c_str(), nullptr, 0, 0), gw::GW_OK);
    pid_t pid = static_cast<pid_t>(std::atol(line_eventually(dir, "pid").c_str()));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(reaped_eventually(pid));
}

TEST(Process, AFreedChildRunsOnAndIsReaped) {
    gwtest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string line = "/bin/sh -c \"sleep 0.2; echo done > " + dir.file("out") + "\"";
    GWPROCESS process = nullptr;
    ASSERT_EQ(GWProcShellExec(line.c_str(), &process, 0, 0), gw::GW_OK);
    pid_t pid = gw::process_id(process);
    EXPECT_EQ(GWProcProcessFree(&process), gw::GW_OK);
    EXPECT_EQ(process, nullptr);
    EXPECT_TRUE(reaped_eventually(pid));
    // Needs no polling: the child was reaped after it ended, so its output is already complete.
    EXPECT_EQ(dir.read("out"), "done\n");
}

TEST(Process, PriorityAndNewConsole) {
    // -1 is a valid nice value, so only errno, cleared beforehand, can tell a failure.
    errno = 0;
    int own = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    struct Case {
        int priority;
        uint32_t flags;
        int nice;         // expected nice value of the child
        int privileged;   // or this one where the caller may raise priority
        bool newSession;
    } cases[] = {
        {GWPRIORITY_IDLE, 0, 19, 19, false},
        {2, GWSHELLF_NEWCONSOLE | GWSHELLF_HIDDEN, own, own, true},
        {GWPRIORITY_HIGH, GWSHELLF_HIDDEN, own, -10, false},
    };
    for (const Case &c : cases) {
        GWPROCESS process = nullptr;
        ASSERT_EQ(GWProcShellExec("sleep 30", &process, c.priority, c.flags), gw::GW_OK);
        pid_t pid = gw::process_id(process);
        errno = 0;
        // Read without polling, so the priority has to be in place by the time GWProcShellExec
        // returns.
        int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
        EXPECT_EQ(errno, 0);
        // Where raising the priority is not permitted, the third case keeps the caller's own value
        // and the start still succeeds; otherwise it shows -10.
        EXPECT_TRUE(nice == c.nice || nice == c.privileged) << c.priority << ": " << nice;
        if (c.newSession) {
            // The leader of a new session has its own pid as session id; the other children stay
            // in the session of this process.
            EXPECT_EQ(getsid(pid), pid) << c.priority;
        } else {
            EXPECT_EQ(getsid(pid), getsid(0)) << c.priority;
        }
        EXPECT_EQ(GWProcProcessKill(&process), gw::GW_OK);
    }
}

}  // namespace
