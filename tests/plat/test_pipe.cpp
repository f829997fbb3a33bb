/*
 * Takes pipes through creation, writing, reading and destruction, first within one process and
 * then across an exec. A GWPIPE carries two descriptors and a size, and zero in a handle marks
 * that end as closed. The tests close single ends by hand to reach the states that matter: without
 * a writer an emptied pipe is at end of data, and without a reader a write fails.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/codes.h"
#include "support/child_process.h"

namespace {

bool is_clear(const GWPIPE &p) { return p.readHandle == 0 && p.writeHandle == 0 && p.size == 0; }

// Closes one end by hand, as a process handing the other end on does.
void close_end(int &handle) {
    close(handle);
    // Left in place, the old number could be closed a second time by GWProcPipeDestroy, perhaps
    // after the system had given it to another file.
    handle = 0;
}

TEST(Pipe, FillPeekEmptyDestroy) {
    GWPIPE p;
    ASSERT_EQ(GWProcPipeCreate(4096, &p), gw::GW_OK);
    // Both ends lie above the standard streams, so zero stays free to mean closed.
    EXPECT_GT(p.readHandle, 2);
    EXPECT_GT(p.writeHandle, 2);
    EXPECT_EQ(p.size, 4096u);
    EXPECT_EQ(fcntl(p.writeHandle, F_GETPIPE_SZ), 4096);  // the default is larger
    EXPECT_EQ(fcntl(p.readHandle, F_GETFD) & FD_CLOEXEC, 0);  // inheritable
    EXPECT_EQ(fcntl(p.writeHandle, F_GETFD) & FD_CLOEXEC, 0);

    EXPECT_EQ(GWProcPipePeek(&p), 0);
    ASSERT_EQ(GWProcPipeFill(10, "0123456789", &p), gw::GW_OK);
    EXPECT_EQ(GWProcPipePeek(&p), 1);
    char out[16] = {};
    ASSERT_EQ(GWProcPipeEmpty(10, out, &p), gw::GW_OK);
    EXPECT_STREQ(out, "0123456789");
    EXPECT_EQ(GWProcPipePeek(&p), 0);

    ASSERT_EQ(GWProcPipeDestroy(&p), gw::GW_OK);
    EXPECT_TRUE(is_clear(p));
    EXPECT_EQ(GWProcPipeDestroy(&p), gw::GWE_PIPE_DESTROY);  // nothing left to close
    EXPECT_EQ(GWProcPipePeek(&p), 0);
}

TEST(Pipe, ClosedEndsFailWithoutEndingTheProcess) {
    GWPIPE p;
    ASSERT_EQ(GWProcPipeCreate(0, &p), gw::GW_OK);
    ASSERT_EQ(GWProcPipeFill(3, "abc", &p), gw::GW_OK);
    close_end(p.writeHandle);
    EXPECT_EQ(GWProcPipeFill(3, "abc", &p), gw::GWE_PIPE_WRITE);
    char out[8] = {};
    // Eight bytes are asked for and three are there: a short read counts as success.
    EXPECT_EQ(GWProcPipeEmpty(sizeof out, out, &p), gw::GW_OK);  // what was there
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(GWProcPipeEmpty(sizeof out, out, &p), gw::GWE_PIPE_READ);  // end of data
    ASSERT_EQ(GWProcPipeDestroy(&p), gw::GW_OK);

    // Nobody reads: the write fails instead of SIGPIPE ending the process,
    // and no SIGPIPE is left pending.
    ASSERT_EQ(GWProcPipeCreate(0, &p), gw::GW_OK);
    close_end(p.readHandle);
    EXPECT_EQ(GWProcPipeFill(3, "abc", &p), gw::GWE_PIPE_WRITE);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    EXPECT_EQ(GWProcPipeEmpty(sizeof out, out, &p), gw::GWE_PIPE_READ);
    ASSERT_EQ(GWProcPipeDestroy(&p), gw::GW_OK);
}

TEST(Pipe, ChildProgramWritesThroughTheInheritedEnd) {
    GWPIPE p;
    ASSERT_EQ(GWProcPipeCreate(0, &p), gw::GW_OK);
    // A new program, not just a fork: the end must survive exec.
    const std::string script = "printf 'from the child' >&" + std::to_string(p.writeHandle);
    gwtest::Child child([&] {
        close(p.readHandle);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char *>(nullptr));
        // Reached only when execl fails; the nonzero code then makes the check on child.wait()
        // fail.
        return 127;
    });
    ASSERT_TRUE(child.started());
    // This has to follow the fork, so that the child inherits the end, and precede the reads:
    // while this process kept a writer open, the loop below would block instead of meeting end of
    // data.
    close_end(p.writeHandle);

    std::string received;
    char chunk[64];
    for (;;) {
        // The call reports no length, so the zeroed chunk and the one byte held back are what
        // terminate the text, however little arrives.
        std::memset(chunk, 0, sizeof chunk);
        if (GWProcPipeEmpty(sizeof chunk - 1, chunk, &p) != gw::GW_OK) break;  // 522 at the end
        received += chunk;
    }
    EXPECT_EQ(received, "from the child");
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(GWProcPipeDestroy(&p), gw::GW_OK);
}

TEST(Pipe, MissingArgumentsAnswerTheFailureCodes) {
    char buffer[4] = "abc";
    EXPECT_EQ(GWProcPipeCreate(0, nullptr), gw::GWE_PIPE_CREATE);
    EXPECT_EQ(GWProcPipeFill(3, buffer, nullptr), gw::GWE_PIPE_WRITE);
    EXPECT_EQ(GWProcPipeEmpty(3, buffer, nullptr), gw::GWE_PIPE_READ);
    EXPECT_EQ(GWProcPipePeek(nullptr), 0);
    EXPECT_EQ(GWProcPipeDestroy(nullptr), gw::GWE_PIPE_DESTROY);

    GWPIPE p;
    ASSERT_EQ(GWProcPipeCreate(0, &p), gw::GW_OK);
    EXPECT_EQ(GWProcPipeFill(3, nullptr, &p), gw::GWE_PIPE_WRITE);
    EXPECT_EQ(GWProcPipeFill(0, buffer, &p), gw::GWE_PIPE_WRITE);
    EXPECT_EQ(GWProcPipePeek(&p), 0);  // neither put anything in
    // The pipe is empty and its writer still open, so a real read would block here; bad arguments
    // have to be refused before it.
    EXPECT_EQ(GWProcPipeEmpty(3, nullptr, &p), gw::GWE_PIPE_READ);
    EXPECT_EQ(GWProcPipeEmpty(0, buffer, &p), gw::GWE_PIPE_READ);
    EXPECT_EQ(GWProcPipeDestroy(&p), gw::GW_OK);
}

}  // namespace
