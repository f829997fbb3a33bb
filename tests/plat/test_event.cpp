/*
 * Tests events alone, between processes and together with a mutex. Most tests create an event,
 * signal it through one record and look at it through another record or from a forked child.
 * Children report through their exit code, and a channel orders the steps where the child must
 * look first. Named objects take their names from the fixture's tag.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "gwapi.h"
#include "support/child_process.h"

namespace {

using gwtest::Channel;
using gwtest::Child;

class Event : public gwtest::SharedObjectTest {};

// A wait of 0 without a mutex reads the state and neither blocks nor resets it; the tests pass 1
// where the wait has to last until the signal.
int signalled_now(GWEVENT *event) { return GWProcEventWait(nullptr, event, 0); }

TEST_F(Event, ManualResetStateStaysUntilReset) {
    for (int initial : {0, 1}) {
        GWEVENT event;
        ASSERT_EQ(GWProcEventCreate(nullptr, 0, initial, &event), 0u);
        EXPECT_EQ(signalled_now(&event), initial);
        EXPECT_EQ(GWProcEventSignal(&event), 1);
        EXPECT_EQ(signalled_now(&event), 1);
        EXPECT_EQ(signalled_now(&event), 1);  // waiting does not reset it
        EXPECT_NE(GWProcEventReset(&event), 0);
        EXPECT_EQ(signalled_now(&event), 0);
        EXPECT_EQ(GWProcEventClose(&event), 0u);
        EXPECT_EQ(event.handle, nullptr);
        // Closing has cleared the handle, and signalling such a record answers 0.
        EXPECT_EQ(GWProcEventSignal(&event), 0);
    }
}

TEST_F(Event, FailuresAnswerTheirCodeAndClearTheRecord) {
    const std::string missing = tag + "missing";
    // Pads the name to 261 characters whatever the length of the tag; create and open both refuse
    // it with 547.
    const std::string tooLong = tag + std::string(261 - tag.size(), 'x');
    struct Case {
        bool create;
        const char *name;
        GWSTATUS expected;
    } cases[] = {
        {false, missing.c_str(), 548},
        {false, nullptr, 548},
        {false, "", 548},  // an unnamed event cannot be opened
        {false, tooLong.c_str(), 547},
        {true, tooLong.c_str(), 547},
    };
    for (const Case &c : cases) {
        // Starts with a non-null handle and a 7, so the checks below prove that a failure clears
        // both fields.
        GWEVENT event = {reinterpret_cast<void *>(1), 7};
        const GWSTATUS status = c.create ? GWProcEventCreate(c.name, 0, 0, &event)
                                         : GWProcEventOpen(c.name, 0, &event);
        EXPECT_EQ(status, c.expected) << c.create << " " << (c.name ? c.name : "null");
        EXPECT_EQ(event.handle, nullptr);
        EXPECT_EQ(event.reserved, 0u);
    }
    EXPECT_EQ(GWProcEventCreate(nullptr, 0, 0, nullptr), 547u);
}

TEST_F(Event, CreatingAnExistingEventOpensItAsItIs) {
    GWEVENT first, second;
    ASSERT_EQ(GWProcEventCreate(tag.c_str(), 3, 0, &first), 0u);
    // Asks for the initial state 1, but the event exists with state 0 and keeps it. The signal
    // through the first record then shows in the second, so both name one object.
    ASSERT_EQ(GWProcEventCreate(tag.c_str(), 3, 1, &second), 0u);
    EXPECT_EQ(signalled_now(&second), 0);
    EXPECT_EQ(GWProcEventSignal(&first), 1);
    EXPECT_EQ(signalled_now(&second), 1);
    GWProcEventClose(&first);
    GWProcEventClose(&second);
}

TEST_F(Event, SignalInOneProcessReleasesAWaiterInAnother) {
    GWEVENT event;
    ASSERT_EQ(GWProcEventCreate(tag.c_str(), 0, 0, &event), 0u);
    Channel toParent;
    Child child([&] {
        GWEVENT own;
        if (GWProcEventOpen(tag.c_str(), 0, &own) != 0) return 2;
        if (signalled_now(&own) != 0) return 3;
        // Sent only after the child has seen the event unsignalled. The parent may signal before
        // the child's wait begins, which does no harm because the state stays set until a reset.
        toParent.send('w');
        const int woken = GWProcEventWait(nullptr, &own, 1);
        GWProcEventClose(&own);
        return woken;
    });
    toParent.close_sender();  // a child that ends early is seen at once
    ASSERT_EQ(toParent.receive(), 'w');
    EXPECT_EQ(GWProcEventSignal(&event), 1);
    EXPECT_EQ(child.wait(), 1);
    GWProcEventClose(&event);
}

TEST_F(Event, UnnamedEventIsSharedWithForkedChildren) {
    GWEVENT event;
    ASSERT_EQ(GWProcEventCreate(nullptr, 0, 0, &event), 0u);
    // The child uses the record it inherited and opens nothing by name. If the state were private
    // memory, the fork would have copied it and the parent's signal would never arrive.
    Child child([&] { return GWProcEventWait(nullptr, &event, 1); });
    EXPECT_EQ(GWProcEventSignal(&event), 1);
    EXPECT_EQ(child.wait(), 1);
    GWProcEventClose(&event);
}

// A null or empty text names no event: each create makes its own.
TEST_F(Event, NullOrEmptyNameIsUnnamed) {
    for (const char *text : {static_cast<const char *>(nullptr), ""}) {
        GWEVENT a, b;
        ASSERT_EQ(GWProcEventCreate(text, 0, 0, &a), 0u);
        ASSERT_EQ(GWProcEventCreate(text, 0, 0, &b), 0u);
        EXPECT_NE(access("/dev/shm/vesko.evt.", F_OK), 0);  // no object named ""
        EXPECT_EQ(GWProcEventSignal(&a), 1);
        EXPECT_EQ(signalled_now(&a), 1);
        EXPECT_EQ(signalled_now(&b), 0) << (text ? "empty" : "null");
        GWProcEventClose(&a);
        GWProcEventClose(&b);
    }
}

// Wait 0 only looks: it answers at once whether the event is signalled, and
// the caller holds the mutex afterwards exactly as before.
TEST_F(Event, WaitZeroAnswersAtOnceAndGivesTheMutexBack) {
    GWMUTEX mutex;
    GWEVENT event;
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 1, &mutex), 0u);
    ASSERT_EQ(GWProcEventCreate(tag.c_str(), 0, 0, &event), 0u);
    // Asks from another process whether the mutex is taken. The request of 0 does not wait, and a
    // refusal makes the child exit with 0, which reads as true here.
    auto heldElsewhere = [&] {
        Child child([&] { return GWProcMutexRequest(&mutex, 0) == 0 ? 0 : 1; });
        return child.wait() == 0;
    };
    EXPECT_EQ(GWProcEventWait(&mutex, &event, 0), 0);
    EXPECT_TRUE(heldElsewhere());
    EXPECT_EQ(GWProcEventSignal(&event), 1);
    EXPECT_EQ(GWProcEventWait(&mutex, &event, 0), 1);
    EXPECT_TRUE(heldElsewhere());
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);  // one entry, as before the waits
    // The first release gave back the single entry from the creation; this one answers 0, so the
    // waits added none.
    EXPECT_EQ(GWProcMutexRelease(&mutex), 0);
    EXPECT_EQ(GWProcEventWait(nullptr, nullptr, 0), 0);
    GWProcEventClose(&event);
    GWProcMutexClose(&mutex);
}

// The child can only take the mutex while the parent's wait has released it,
// and the parent holds it again when the wait returns.
TEST_F(Event, WaitReleasesTheMutexMeanwhile) {
    GWMUTEX mutex;
    GWEVENT event;
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 1, &mutex), 0u);
    ASSERT_EQ(GWProcEventCreate(tag.c_str(), 0, 0, &event), 0u);
    // The parent holds the mutex from its creation, so the child's request blocks until the
    // parent's wait lets go. If the wait kept the mutex, each side would wait for the other for
    // ever. The child signals while it still holds the mutex, so the parent's wait can return only
    // after the child's release.
    Child child([&] {
        if (GWProcMutexRequest(&mutex, 1) != 1) return 2;
        GWProcEventSignal(&event);
        return GWProcMutexRelease(&mutex) == 1 ? 0 : 3;
    });
    EXPECT_EQ(GWProcEventWait(&mutex, &event, 1), 1);
    // An answer of 1 shows that the parent was the holder again when its wait returned.
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    EXPECT_EQ(child.wait(), 0);
    GWProcEventClose(&event);
    GWProcMutexClose(&mutex);
}

}  // namespace
