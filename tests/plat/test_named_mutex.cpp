#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gwapi.h"
#include "support/child_process.h"

namespace {

using gwtest::Channel;
using gwtest::Child;
using gwtest::shm_entries;

class NamedMutex : public gwtest::SharedObjectTest {};

TEST_F(NamedMutex, NameIsTheTextFollowedByTheNumber) {
    const std::string lock = tag + "LOCK";
    GWMUTEX created, opened;
    ASSERT_EQ(GWProcMutexCreate(lock.c_str(), 12, 0, &created), 0u);
    EXPECT_EQ(GWProcMutexOpen((lock + "12").c_str(), 0, &opened), 0u);
    EXPECT_EQ(GWProcMutexClose(&opened), 0u);
    EXPECT_EQ(GWProcMutexOpen((lock + "1").c_str(), 2, &opened), 0u);
    EXPECT_EQ(GWProcMutexClose(&opened), 0u);
    EXPECT_EQ(GWProcMutexOpen(lock.c_str(), 0, &opened), 543u);
    EXPECT_EQ(GWProcMutexClose(&created), 0u);
    EXPECT_EQ(created.handle, nullptr);
}

TEST_F(NamedMutex, FailuresAnswerTheirCodeAndClearTheRecord) {
    const std::string missing = tag + "missing";
    const std::string longest = tag + std::string(258 - tag.size(), 'x');  // + "12" = 260
    struct Case {
        bool create;
        const char *name;
        uint32_t number;
        GWSTATUS expected;
    } cases[] = {
        {false, missing.c_str(), 0, 543},
        {true, longest.c_str(), 123, 542},
        {false, longest.c_str(), 123, 542},  // too long: the creation code, as for every object
        {false, nullptr, 0, 543},
        {false, "", 0, 543},  // an unnamed mutex cannot be opened
    };
    for (const Case &c : cases) {
        GWMUTEX mutex = {reinterpret_cast<void *>(1), 7};
        const GWSTATUS status = c.create ? GWProcMutexCreate(c.name, c.number, 0, &mutex)
                                         : GWProcMutexOpen(c.name, c.number, &mutex);
        EXPECT_EQ(status, c.expected) << c.create << " " << (c.name ? c.name : "null");
        EXPECT_EQ(mutex.handle, nullptr);
        EXPECT_EQ(mutex.reserved, 0u);
    }
    EXPECT_EQ(GWProcMutexCreate(tag.c_str(), 0, 0, nullptr), 542u);
    EXPECT_EQ(GWProcMutexOpen(tag.c_str(), 0, nullptr), 543u);

    // 260 characters is still a name.
    GWMUTEX created, opened;
    ASSERT_EQ(GWProcMutexCreate(longest.c_str(), 12, 0, &created), 0u);
    EXPECT_EQ(GWProcMutexOpen((longest + "12").c_str(), 0, &opened), 0u);
    GWProcMutexClose(&opened);
    GWProcMutexClose(&created);
}

TEST_F(NamedMutex, HeldInOneProcessExcludesAnother) {
    const std::string name = tag + "held";
    GWMUTEX mutex;
    ASSERT_EQ(GWProcMutexCreate(name.c_str(), 0, 1, &mutex), 0u);
    Channel toParent, toChild;
    Child child([&] {
        GWMUTEX own;
        if (GWProcMutexOpen(name.c_str(), 0, &own) != 0) return 2;
        toParent.send(GWProcMutexRequest(&own, 0) ? 'y' : 'n');
        if (toChild.receive() != 'g') return 3;
        toParent.send(GWProcMutexRequest(&own, 0) ? 'y' : 'n');
        if (GWProcMutexRelease(&own) != 1) return 4;
        GWProcMutexClose(&own);
        return 0;
    });
    ASSERT_TRUE(child.started());
    toParent.close_sender();  // a child that ends early is seen at once
    EXPECT_EQ(toParent.receive(), 'n');
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    toChild.send('g');
    EXPECT_EQ(toParent.receive(), 'y');
    EXPECT_EQ(child.wait(), 0);

    // The child's close left the mutex to the reference this process holds.
    GWMUTEX again;
    EXPECT_EQ(GWProcMutexOpen(name.c_str(), 0, &again), 0u);
    GWProcMutexClose(&again);
    GWProcMutexClose(&mutex);
    GWMUTEX gone = {};
    EXPECT_EQ(GWProcMutexOpen(name.c_str(), 0, &gone), 543u);
}

TEST_F(NamedMutex, ReentrantForTheHoldingThread) {
    GWMUTEX mutex;
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 0, &mutex), 0u);
    auto takenElsewhere = [&] {
        Child child([&] {
            const int got = GWProcMutexRequest(&mutex, 0);
            if (got) GWProcMutexRelease(&mutex);
            return got;
        });
        return child.wait() == 1;
    };
    EXPECT_EQ(GWProcMutexRequest(&mutex, 1), 1);
    EXPECT_EQ(GWProcMutexRequest(&mutex, 0), 1);
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    EXPECT_FALSE(takenElsewhere());
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    EXPECT_TRUE(takenElsewhere());
    EXPECT_EQ(GWProcMutexRelease(&mutex), 0);  // no longer held
    GWProcMutexClose(&mutex);
}

TEST_F(NamedMutex, HolderThatEndsLeavesItToTheNext) {
    GWMUTEX mutex;
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 0, &mutex), 0u);
    Child child([&] { return GWProcMutexRequest(&mutex, 1); });  // ends holding it
    ASSERT_EQ(child.wait(), 1);
    EXPECT_EQ(GWProcMutexRequest(&mutex, 0), 1);
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    // Usable as before: re-entrant, and free again after the release.
    EXPECT_EQ(GWProcMutexRequest(&mutex, 0), 1);
    EXPECT_EQ(GWProcMutexRequest(&mutex, 0), 1);
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    EXPECT_EQ(GWProcMutexRelease(&mutex), 1);
    EXPECT_EQ(GWProcMutexRelease(&mutex), 0);
    GWProcMutexClose(&mutex);
}

TEST_F(NamedMutex, TheLastCloseRemovesTheName) {
    GWMUTEX first, second, third;
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 0, &first), 0u);
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 0, &second), 0u);  // opens the existing one
    EXPECT_EQ(shm_entries(tag).size(), 1u);
    // A child closing a record it inherited drops no reference of ours.
    Child child([&] { return static_cast<int>(GWProcMutexClose(&first)); });
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(GWProcMutexClose(&first), 0u);
    EXPECT_EQ(GWProcMutexOpen(tag.c_str(), 0, &third), 0u);
    EXPECT_EQ(GWProcMutexClose(&second), 0u);
    EXPECT_EQ(shm_entries(tag).size(), 1u);
    EXPECT_EQ(GWProcMutexClose(&third), 0u);
    EXPECT_TRUE(shm_entries(tag).empty());
    EXPECT_EQ(GWProcMutexOpen(tag.c_str(), 0, &third), 543u);
}

// Processes that keep creating and closing the same mutex must always meet
// in one object, also when one creates it while the other's close removes
// it.  Each marks the shared word while it holds the mutex; a process left
// with an object of its own would find the mark of the other.  Two
// processes yielding after each close let the count drop to zero often.
TEST_F(NamedMutex, CreateAndCloseRacingBetweenProcessesMeetInOneObject) {
    constexpr int kChildren = 2;
    constexpr int kRounds = 2000;
    void *shared = mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    int *holder = static_cast<int *>(shared);
    std::vector<std::unique_ptr<Child>> children;
    for (int i = 1; i <= kChildren; ++i) {
        children.push_back(std::make_unique<Child>([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                GWMUTEX mutex;
                if (GWProcMutexCreate(tag.c_str(), 0, 0, &mutex) != 0) return 2;
                if (GWProcMutexRequest(&mutex, 1) != 1) return 3;
                if (__atomic_exchange_n(holder, i, __ATOMIC_SEQ_CST) != 0) return 4;
                sched_yield();
                if (__atomic_exchange_n(holder, 0, __ATOMIC_SEQ_CST) != i) return 4;
                GWProcMutexRelease(&mutex);
                GWProcMutexClose(&mutex);
                sched_yield();
            }
            return 0;
        }));
    }
    for (auto &child : children) EXPECT_EQ(child->wait(), 0);
    munmap(shared, sizeof(int));
}

// Callers' names may hold any character: they stay one entry of the shared
// memory directory, and distinct names stay distinct objects.
TEST_F(NamedMutex, AnyNameStaysOneDistinctObject) {
    const std::string odd = tag + "/../../x y#";
    const std::string lookalike = tag + "%2F..%2F..%2Fx%20y%23";  // what odd escapes to
    const std::string longA = tag + std::string(240, 'a') + "A";
    const std::string longB = tag + std::string(240, 'a') + "B";
    GWMUTEX a, b, other;
    ASSERT_EQ(GWProcMutexCreate(odd.c_str(), 0, 0, &a), 0u);
    const auto entries = shm_entries(tag);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].rfind("vesko.mtx.", 0), 0u) << entries[0];
    EXPECT_EQ(GWProcMutexOpen(odd.c_str(), 0, &other), 0u);
    GWProcMutexClose(&other);
    EXPECT_EQ(GWProcMutexOpen(lookalike.c_str(), 0, &other), 543u);

    ASSERT_EQ(GWProcMutexCreate(longA.c_str(), 0, 0, &b), 0u);
    EXPECT_EQ(GWProcMutexOpen(longB.c_str(), 0, &other), 543u);
    EXPECT_EQ(GWProcMutexOpen(longA.c_str(), 0, &other), 0u);
    GWProcMutexClose(&other);
    GWProcMutexClose(&b);
    GWProcMutexClose(&a);
}

// A null or empty text names no object: each create makes a mutex of its
// own, shared only with forked children, and nothing appears by name.
TEST_F(NamedMutex, NullOrEmptyNameIsUnnamed) {
    for (const char *text : {static_cast<const char *>(nullptr), ""}) {
        GWMUTEX a, b;
        ASSERT_EQ(GWProcMutexCreate(text, 0, 1, &a), 0u);
        ASSERT_EQ(GWProcMutexCreate(text, 0, 0, &b), 0u);
        EXPECT_NE(a.handle, b.handle);
        EXPECT_NE(access("/dev/shm/vesko.mtx.", F_OK), 0);  // no object named ""
        // a is held here; b is another mutex, free for a forked child.
        Child child([&] {
            if (GWProcMutexRequest(&a, 0) != 0) return 2;
            return GWProcMutexRequest(&b, 0) == 1 ? 0 : 3;
        });
        EXPECT_EQ(child.wait(), 0) << (text ? "empty" : "null");
        EXPECT_EQ(GWProcMutexRelease(&a), 1);
        GWProcMutexClose(&a);
        GWProcMutexClose(&b);
    }
}

// Another thread closing the record a thread holds the mutex through must
// not unmap the mutex under the holder: the system keeps the held robust
// mutex on the holder's list by address.  When the holder ends, the mutex
// is left to the next requester, here and in other processes.
TEST_F(NamedMutex, CloseWhileAnotherThreadHoldsItKeepsItInPlace) {
    GWMUTEX mutex;
    ASSERT_EQ(GWProcMutexCreate(tag.c_str(), 0, 0, &mutex), 0u);
    std::atomic<int> step{0};
    std::thread holder([&] {
        if (GWProcMutexRequest(&mutex, 1) != 1) return;
        step = 1;
        while (step.load() != 2) sched_yield();
    });  // ends holding it
    ASSERT_TRUE(gwtest::eventually([&] { return step.load() == 1; }));
    EXPECT_EQ(GWProcMutexClose(&mutex), 0u);
    EXPECT_EQ(mutex.handle, nullptr);
    step = 2;
    holder.join();

    // The name stays while the mutex is in place, and the holder's end
    // left it to the next, in another process ...
    Child child([&] {
        GWMUTEX own;
        if (GWProcMutexOpen(tag.c_str(), 0, &own) != 0) return 2;
        if (GWProcMutexRequest(&own, 1) != 1) return 3;
        GWProcMutexRelease(&own);
        GWProcMutexClose(&own);
        return 0;
    });
    EXPECT_EQ(child.wait(), 0);
    // ... and in this one; once released and closed, the name goes.
    GWMUTEX again;
    ASSERT_EQ(GWProcMutexOpen(tag.c_str(), 0, &again), 0u);
    EXPECT_EQ(GWProcMutexRequest(&again, 0), 1);
    EXPECT_EQ(GWProcMutexRelease(&again), 1);
    GWProcMutexClose(&again);
    EXPECT_TRUE(shm_entries(tag).empty());
}

}  // namespace
