#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gwapi.h"
#include "plat/named_mutex.h"
#include "support/child_process.h"

namespace {

using gwtest::Channel;
using gwtest::Child;
using gwtest::eventually;

class RWLock : public gwtest::SharedObjectTest {
protected:
    void SetUp() override { ASSERT_EQ(GWProcRWCreate(tag.c_str(), 4, &lock), 0u); }
    void TearDown() override {
        GWProcRWClose(&lock);
        SharedObjectTest::TearDown();
    }

    // Opens the lock by name in a child, as another process would.
    bool open_own(GWRWLOCK &own) { return GWProcRWOpen(&lock, tag.c_str(), 4, &own) == 0; }

    int waiting_writers() {
        GWProcMutexRequest(&lock.mutex, 1);
        const int count = gw::mutex_rw_counts(&lock.mutex)->waitingWriters;
        GWProcMutexRelease(&lock.mutex);
        return count;
    }

    static int waiting_readers(GWRWLOCK &lock) {
        GWProcMutexRequest(&lock.mutex, 1);
        const int count = gw::mutex_rw_counts(&lock.mutex)->waitingReaders;
        GWProcMutexRelease(&lock.mutex);
        return count;
    }

    GWRWLOCK lock;
};

TEST_F(RWLock, CreateAndOpen) {
    EXPECT_EQ(lock.readers, 0);
    EXPECT_EQ(lock.waitingWriters, 0);
    EXPECT_EQ(lock.creator, nullptr);

    GWRWLOCK opened;
    ASSERT_EQ(GWProcRWOpen(&lock, tag.c_str(), 4, &opened), 0u);
    EXPECT_EQ(opened.creator, &lock);
    // The counts are those of the lock, whichever record is used.
    EXPECT_EQ(GWProcRWWaitToRead(&opened), 1);
    EXPECT_EQ(GWProcRWWaitToRead(&lock), 1);
    EXPECT_EQ(lock.readers, 2);
    EXPECT_EQ(GWProcRWDoneReading(&opened), 1);
    EXPECT_EQ(opened.readers, 1);
    EXPECT_EQ(GWProcRWDoneReading(&lock), 1);
    EXPECT_EQ(GWProcRWDoneReading(&lock), 0);  // nobody reading: refused
    EXPECT_EQ(GWProcRWDoneWriting(&lock), 0);  // nobody writing: refused
    EXPECT_EQ(GWProcRWWaitToWrite(&opened), 1);
    EXPECT_EQ(opened.readers, -1);
    EXPECT_EQ(GWProcRWDoneWriting(&opened), 1);
    EXPECT_EQ(opened.readers, 0);
    EXPECT_EQ(GWProcRWClose(&opened), 0u);
    EXPECT_EQ(opened.mutex.handle, nullptr);
    EXPECT_EQ(opened.creator, nullptr);
}

TEST_F(RWLock, FailuresAnswerTheirCodeAndClearTheRecord) {
    const std::string tooLong = tag + std::string(260, 'x');
    const std::string missing = tag + "missing";
    GWRWLOCK record;
    EXPECT_EQ(GWProcRWCreate(tooLong.c_str(), 0, &record), 549u);
    EXPECT_EQ(GWProcRWCreate(tag.c_str(), 0, nullptr), 549u);
    EXPECT_EQ(GWProcRWOpen(nullptr, tag.c_str(), 4, &record), 550u);
    EXPECT_EQ(GWProcRWOpen(&lock, nullptr, 4, &record), 550u);
    EXPECT_EQ(GWProcRWOpen(&lock, "", 4, &record), 550u);
    EXPECT_EQ(GWProcRWOpen(&lock, tag.c_str(), 4, nullptr), 550u);
    EXPECT_EQ(GWProcRWOpen(&lock, missing.c_str(), 0, &record), 543u);
    EXPECT_EQ(record.mutex.handle, nullptr);

    // A mutex of that name without the events is not a read/write lock.
    GWMUTEX mutex;
    ASSERT_EQ(GWProcMutexCreate(missing.c_str(), 0, 0, &mutex), 0u);
    record.creator = &lock;
    EXPECT_EQ(GWProcRWOpen(&lock, missing.c_str(), 0, &record), 548u);
    EXPECT_EQ(record.mutex.handle, nullptr);
    EXPECT_EQ(record.creator, nullptr);
    GWProcMutexClose(&mutex);
}

TEST_F(RWLock, ReadersInTwoProcessesShareIt) {
    ASSERT_EQ(GWProcRWWaitToRead(&lock), 1);
    Channel toParent;
    Child child([&] {
        GWRWLOCK own;
        if (!open_own(own)) return 2;
        if (GWProcRWWaitToRead(&own) != 1) return 3;
        toParent.send(own.readers == 2 ? 'r' : '?');
        GWProcRWDoneReading(&own);
        GWProcRWClose(&own);
        return 0;
    });
    toParent.close_sender();  // a child that ends early is seen at once
    EXPECT_EQ(toParent.receive(), 'r');  // while this process still reads
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(GWProcRWDoneReading(&lock), 1);
    EXPECT_EQ(lock.readers, 0);
}

TEST_F(RWLock, WriterInAnotherProcessWaitsForTheReader) {
    ASSERT_EQ(GWProcRWWaitToRead(&lock), 1);
    Channel toParent;
    Child child([&] {
        GWRWLOCK own;
        if (!open_own(own) || GWProcRWWaitToWrite(&own) != 1) return 2;
        toParent.send('w');
        GWProcRWDoneWriting(&own);
        GWProcRWClose(&own);
        return 0;
    });
    toParent.close_sender();  // a child that ends early is seen at once
    ASSERT_TRUE(eventually([&] { return waiting_writers() == 1; }));
    EXPECT_TRUE(toParent.empty());  // still waiting, not writing
    EXPECT_EQ(GWProcRWDoneReading(&lock), 1);
    EXPECT_EQ(toParent.receive(), 'w');
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(waiting_writers(), 0);
}

TEST_F(RWLock, WriterExcludesAReaderInAnotherProcess) {
    ASSERT_EQ(GWProcRWWaitToWrite(&lock), 1);
    Channel toParent;
    Child child([&] {
        GWRWLOCK own;
        if (!open_own(own) || GWProcRWWaitToRead(&own) != 1) return 2;
        toParent.send('r');
        GWProcRWDoneReading(&own);
        GWProcRWClose(&own);
        return 0;
    });
    toParent.close_sender();  // a child that ends early is seen at once
    ASSERT_TRUE(eventually([&] { return waiting_readers(lock) == 1; }));
    EXPECT_TRUE(toParent.empty());  // still waiting, not reading
    EXPECT_EQ(GWProcRWDoneWriting(&lock), 1);
    EXPECT_EQ(toParent.receive(), 'r');
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(waiting_readers(lock), 0);
}

// A null or empty text makes all three parts unnamed: the numbers alone
// name nothing, and two such locks are two locks.
TEST_F(RWLock, NullOrEmptyTextMakesAnUnnamedLock) {
    for (const char *text : {static_cast<const char *>(nullptr), ""}) {
        GWRWLOCK a, b;
        ASSERT_EQ(GWProcRWCreate(text, 4, &a), 0u);
        ASSERT_EQ(GWProcRWCreate(text, 4, &b), 0u);
        for (const char *path : {"/dev/shm/vesko.mtx.", "/dev/shm/vesko.mtx.4",
                                 "/dev/shm/vesko.evt.5", "/dev/shm/vesko.evt.6"})
            EXPECT_NE(access(path, F_OK), 0) << path;
        EXPECT_EQ(GWProcRWWaitToWrite(&a), 1);
        EXPECT_EQ(GWProcRWWaitToWrite(&b), 1) << (text ? "empty" : "null");
        EXPECT_EQ(GWProcRWDoneWriting(&a), 1);
        EXPECT_EQ(GWProcRWDoneWriting(&b), 1);
        // Shared with a forked child.
        ASSERT_EQ(GWProcRWWaitToRead(&a), 1);
        Child child([&] { return GWProcRWWaitToRead(&a) == 1 && a.readers == 2 ? 0 : 1; });
        EXPECT_EQ(child.wait(), 0);
        GWProcRWClose(&a);
        GWProcRWClose(&b);
    }
}

// Writers go first: a reader arriving while a writer waits queues behind it,
// even though the lock is only being read.
TEST_F(RWLock, AReaderArrivingWhileAWriterWaitsQueuesBehindIt) {
    std::mutex orderLock;
    std::string order;
    auto note = [&](char c) {
        std::lock_guard<std::mutex> guard(orderLock);
        order += c;
    };
    ASSERT_EQ(GWProcRWWaitToRead(&lock), 1);
    std::thread writer([&] {
        GWRWLOCK own;
        if (!open_own(own)) return;
        if (GWProcRWWaitToWrite(&own) == 1) {
            note('W');
            GWProcRWDoneWriting(&own);
        }
        GWProcRWClose(&own);
    });
    ASSERT_TRUE(eventually([&] { return waiting_writers() == 1; }));
    std::thread reader([&] {
        GWRWLOCK own;
        if (!open_own(own)) return;
        if (GWProcRWWaitToRead(&own) == 1) {
            note('R');
            GWProcRWDoneReading(&own);
        }
        GWProcRWClose(&own);
    });
    ASSERT_TRUE(eventually([&] { return waiting_readers(lock) == 1; }));
    {
        std::lock_guard<std::mutex> guard(orderLock);
        EXPECT_EQ(order, "");  // both wait while the first reader reads
    }
    EXPECT_EQ(GWProcRWDoneReading(&lock), 1);
    writer.join();
    reader.join();
    EXPECT_EQ(order, "WR");
}

// Lock n uses the events n + 1 and n + 2, so the writer event of lock 4 is
// the readers event of lock 5.  Waiters of one lock must not swallow the
// wake-ups meant for the other: here readers of lock 5 keep waking on the
// event that lock 4's writer waits for, while lock 4 is busy.  Each side
// runs in its own process, so a lock that stalls fails the test (the child
// does not end) instead of hanging it.
TEST_F(RWLock, LocksWithAdjacentNumbersKeepTheirWakeUps) {
    constexpr int kReaders = 6;
    constexpr int kRounds = 20000;
    GWRWLOCK next;
    ASSERT_EQ(GWProcRWCreate(tag.c_str(), 5, &next), 0u);

    Channel held, done;
    Child blocked([&] {  // writes lock 5 while its readers wait
        done.close_sender();
        GWRWLOCK writer;
        if (GWProcRWOpen(&next, tag.c_str(), 5, &writer) != 0 || GWProcRWWaitToWrite(&writer) != 1)
            return 2;
        std::vector<std::thread> readers;
        for (int i = 0; i < kReaders; ++i) {
            readers.emplace_back([&] {
                GWRWLOCK own;
                if (GWProcRWOpen(&next, tag.c_str(), 5, &own) != 0) return;
                if (GWProcRWWaitToRead(&own) == 1) GWProcRWDoneReading(&own);
                GWProcRWClose(&own);
            });
        }
        held.send('h');
        const bool released = done.receive() == 'd';
        GWProcRWDoneWriting(&writer);
        for (std::thread &reader : readers) reader.join();
        GWProcRWClose(&writer);
        return released ? 0 : 3;
    });
    held.close_sender();
    ASSERT_EQ(held.receive(), 'h');
    ASSERT_TRUE(eventually([&] { return waiting_readers(next) == kReaders; }));

    Child busy([&] {  // a reader and a writer taking turns on lock 4
        auto rounds = [&](bool write) {
            GWRWLOCK own;
            if (!open_own(own)) return false;
            for (int i = 0; i < kRounds; ++i) {
                if (write ? GWProcRWWaitToWrite(&own) != 1 || GWProcRWDoneWriting(&own) != 1
                          : GWProcRWWaitToRead(&own) != 1 || GWProcRWDoneReading(&own) != 1)
                    return false;
            }
            GWProcRWClose(&own);
            return true;
        };
        bool wrote = false;
        std::thread writer([&] { wrote = rounds(true); });
        const bool read = rounds(false);
        writer.join();
        return read && wrote ? 0 : 2;
    });
    EXPECT_EQ(busy.wait(), 0);
    done.send('d');
    EXPECT_EQ(blocked.wait(), 0);
    EXPECT_EQ(waiting_readers(next), 0);
    EXPECT_EQ(next.readers, 0);
    GWProcRWClose(&next);
}

}  // namespace
