// Killing a thread that waits inside a named-object call: the thread ends,
// the process goes on, and nothing the call had taken stays behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "gwapi.h"
#include "plat/named_segment.h"
#include "support/child_process.h"
#include "support/descriptors.h"

namespace {

class NamedCancel : public gwtest::SharedObjectTest {};

struct Attempt {
    std::string name;
    std::atomic<int> entered{0};
    GWSTATUS (*call)(const std::string &);
};

void run_attempt(void *argument) {
    auto *attempt = static_cast<Attempt *>(argument);
    attempt->entered = 1;
    attempt->call(attempt->name);
    attempt->entered = 2;  // only when the call gives up by itself
}

// A segment whose creator has not published it yet (or died first): opening
// it waits for the creator.  The wait is where a kill meets the thread.
TEST_F(NamedCancel, KillingAThreadWaitingForAnUnpublishedObject) {
    struct Case {
        const char *what;
        const gw::SegmentKind &kind;
        std::string objectName;
        GWSTATUS (*call)(const std::string &);
    } cases[] = {
        {"mutex open", gw::kMutexSegment, tag + "m",
         [](const std::string &n) {
             GWMUTEX m;
             return GWProcMutexOpen(n.c_str(), 0, &m);
         }},
        {"mutex create", gw::kMutexSegment, tag + "m",
         [](const std::string &n) {
             GWMUTEX m;
             return GWProcMutexCreate(n.c_str(), 0, 1, &m);
         }},
        {"event open", gw::kEventSegment, tag + "e",
         [](const std::string &n) {
             GWEVENT e;
             return GWProcEventOpen(n.c_str(), 0, &e);
         }},
        {"shared memory open", gw::kShmemSegment, "K" + std::to_string(getpid() % 100000000),
         [](const std::string &n) {
             GWSHMEM s;
             return GWProcShmemOpen(64, n.c_str(), 0, &s);
         }},
    };
    for (const Case &c : cases) {
        const std::string path = gw::segment_path(c.kind, c.objectName);
        const int fake = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fake, 0) << c.what;
        close(fake);
        const size_t descriptors = gwtest::open_descriptors();

        Attempt attempt;
        attempt.name = c.objectName;
        attempt.call = c.call;
        GWTHREAD thread = nullptr;
        ASSERT_EQ(GWProcThreadCreate(run_attempt, &attempt, &thread), 0u) << c.what;
        ASSERT_TRUE(gwtest::eventually([&] { return attempt.entered.load() != 0; }));
        usleep(20000);  // well inside its wait for the creator
        EXPECT_EQ(GWProcThreadKill(&thread), 0u) << c.what;
        EXPECT_EQ(thread, nullptr);
        EXPECT_EQ(attempt.entered.load(), 1) << c.what << ": the call ended before the kill";
        EXPECT_EQ(gwtest::open_descriptors(), descriptors) << c.what;
        shm_unlink(path.c_str());
    }
}

}  // namespace
