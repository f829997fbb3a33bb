// A pool smaller than the number of threads using it: eight threads
// attach, set a property, select and detach ten thousand times in all.  No pooled
// connection is ever in two threads' hands, the pool never holds more
// than its size, and connections are reused: back-end connects stay far
// below attaches.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "core/pool_fixture.h"

using namespace gwtest;

namespace {

constexpr int kThreads = 8;
constexpr int kCycles = 10000;  // in all, across the threads
constexpr GWINT kSize = 3;

class PoolThreads : public PoolTest {
protected:
    struct Totals {
        std::atomic<int> failures{0};
        std::atomic<int> attaches{0};
        std::atomic<GWINT> maxHolding{0};
    };

    void note_holding(Totals &totals) {
        const GWINT now = holding();
        GWINT max = totals.maxHolding.load();
        while (now > max && !totals.maxHolding.compare_exchange_weak(max, now)) {
        }
    }

    // A pool handle of one of the thread's users, kept for all its cycles.
    GWCONNECTION user_handle(const std::string &user) {
        Stream name(kPooled);
        Stream server("srv");
        Stream userText(user);
        GWCONNECTION h = 0;
        if (GWConnectionAlloc(&h, name.get(), GWCONNF_POOLED) != 0 || h >= 0 ||
            GWConnectionSetPropertyStream(h, GWPROP_SERVER, server.get()) != 0 ||
            GWConnectionSetPropertyStream(h, GWPROP_USERID, userText.get()) != 0)
            return 0;
        return h;
    }

    // One cycle: attach, the user read back (a connection is only ever
    // handed to a request of the same user), a property set and read back
    // (nobody else may touch the connection meanwhile), a select, detach.
    // `extra` runs while attached.
    template <class Extra>
    void cycle(GWCONNECTION h, const std::string &user, int round, Totals &totals, Extra extra) {
        const GWINT retries = round;
        GWINT back = -1;
        bool ok = h != 0 && GWConnectionConnect(h) == 0 && property_text(h, GWPROP_USERID) == user &&
                  GWConnectionSetPropertyInt(h, 1, &retries) == 0 &&
                  GWConnectionGetPropertyInt(h, 1, &back) == 0 && back == round &&
                  GWConnectionSelect(h, 0, 1, 0, nullptr) == 0 && extra(h);
        ++totals.attaches;
        note_holding(totals);
        ok = GWConnectionDisconnect(h) == 0 && ok;
        if (!ok) ++totals.failures;
    }

    template <class Body>
    static void run_threads(Body body) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(body, t);
        for (std::thread &t : threads) t.join();
    }
};

TEST_F(PoolThreads, ManyThreadsShareASmallPoolAndReuseIt) {
    configure("pooled, " + std::to_string(kSize));
    Totals totals;
    run_threads([&](int t) {
        const GWCONNECTION h = user_handle("alice");
        for (int round = t; round < kCycles; round += kThreads)
            cycle(h, "alice", round, totals, [](GWCONNECTION) { return true; });
        if (GWConnectionFree(h) != 0) ++totals.failures;
    });
    EXPECT_EQ(totals.failures, 0);
    EXPECT_EQ(control().connectionOverlaps, 0) << "a pooled connection in two threads' hands";
    EXPECT_LE(totals.maxHolding, kSize);
    EXPECT_LE(holding(), kSize);
    EXPECT_EQ(totals.attaches, kCycles);
    EXPECT_LT(control().connects, kCycles / 10)
        << control().connects << " connects for " << totals.attaches << " attaches";
    std::printf("%d back-end connects for %d attaches\n", control().connects.load(),
                totals.attaches.load());
}

// Two users, external errors and resizes: connections change hands,
// leave and come back while the threads cycle.
TEST_F(PoolThreads, ExternalErrorsAndResizesWhileThreadsCycle) {
    configure("pooled, " + std::to_string(kSize));
    Totals totals;
    std::atomic<int> errors{0};
    Stream name(kPooled);
    run_threads([&](int t) {
        const GWCONNECTION handles[] = {user_handle("alice"), user_handle("bob")};
        for (int round = t; round < kCycles / 8; round += kThreads) {
            if (t == 0 && round % 16 == 0)
                GWPoolResize(name.get(), 1 + (round / 16) % kSize, 1);
            const int u = (round / kThreads) % 2;
            cycle(handles[u], u ? "bob" : "alice", round, totals, [&](GWCONNECTION h) {
                // Every seventh cycle the back end reports an external error.
                if (round % 7) return true;
                ++errors;
                return GWConnectionLog(h, 12325) == 12325;
            });
        }
        for (GWCONNECTION h : handles)
            if (GWConnectionFree(h) != 0) ++totals.failures;
    });
    EXPECT_EQ(totals.failures, 0);
    EXPECT_GT(errors, 0);
    EXPECT_EQ(control().connectionOverlaps, 0);
    EXPECT_LE(totals.maxHolding, kSize);
    // Every connection the pool let go of was disconnected: what is still
    // connected is exactly what the pool holds.
    EXPECT_EQ(GWConnectionFree(alloc(kPooled, GWCONNF_POOLED)), 0u);  // runs pending drops
    EXPECT_EQ(control().connects - control().disconnects, holding());
}

}  // namespace
