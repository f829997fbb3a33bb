// Connections of one connector used from eight threads at once: each
// thread allocates, connects, sets properties on and frees connections of
// its own.  A multi-threaded connector runs entry points side by side; a
// single-threaded one never runs two at the same time.
#include <thread>

#include "core/connector_fixture.h"

using namespace gwtest;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 10000;  // in all, across the threads

class ConnectorThreads : public ConnectorTest {
protected:
    // Runs the rounds; answers the number of calls that failed.
    int run(const std::string &connector) {
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                Stream name(connector);
                Stream server("server-" + std::to_string(t));
                for (int round = t; round < kRounds; round += kThreads) {
                    GWCONNECTION c = 0;
                    const GWINT retries = round;
                    bool ok = GWConnectionAlloc(&c, name.get(), 0) == 0 &&
                              GWConnectionSetPropertyStream(c, GWPROP_SERVER, server.get()) == 0 &&
                              GWConnectionSetPropertyInt(c, 1, &retries) == 0 &&
                              GWConnectionConnect(c) == 0;
                    GWINT back = -1;
                    ok = ok && GWConnectionGetPropertyInt(c, 1, &back) == 0 && back == round;
                    ok = ok && GWConnectionGetPropertyInt(c, GWPROP_ISCONNECTED, &back) == 0 && back == 1;
                    if (GWConnectionFree(c) != 0 || !ok) ++failures;
                }
            });
        }
        for (std::thread &t : threads) t.join();
        return failures;
    }

    void expect_all_calls_counted() {
        EXPECT_EQ(state().callTotals[GWXMETHOD_INITIALIZE], uint32_t{kRounds});
        EXPECT_EQ(state().callTotals[GWXMETHOD_SETPROPERTY], 2u * kRounds);
        EXPECT_EQ(state().callTotals[GWXMETHOD_CONNECT], uint32_t{kRounds});
        // Retries from the connector, IsConnected from the runtime.
        EXPECT_EQ(state().callTotals[GWXMETHOD_GETPROPERTY], 2u * kRounds);
        EXPECT_EQ(state().callTotals[GWXMETHOD_DISCONNECT], uint32_t{kRounds});
        EXPECT_EQ(state().callTotals[GWXMETHOD_TERMINATE], uint32_t{kRounds});
        EXPECT_EQ(state().connectionHandleCounter, uint32_t{kRounds} + 1);
    }
};

TEST_F(ConnectorThreads, MultiThreadedConnectorRunsConnectionsSideBySide) {
    testconn::Control &control = install("multi");
    control.recording = false;
    control.dwellMicros = 20;
    EXPECT_EQ(run("multi"), 0);
    EXPECT_EQ(control.connectionOverlaps, 0) << "one connection, one thread at a time";
    EXPECT_GT(control.maxThreadsInside, 1) << "connections of the library ran side by side";
    expect_all_calls_counted();
}

TEST_F(ConnectorThreads, SingleThreadedConnectorHoldsItsSharedLock) {
    testconn::Control &control = install("single");
    control.recording = false;
    control.flags = GWXF_SINGLETHREADED;
    control.dwellMicros = 20;
    EXPECT_EQ(run("single"), 0);
    EXPECT_EQ(control.maxThreadsInside, 1) << "no two entry points overlapped";
    EXPECT_EQ(control.connectionOverlaps, 0);
    expect_all_calls_counted();
}

TEST_F(ConnectorThreads, SingleThreadedAnswerFromConnectSerialisesTheRest) {
    testconn::Control &control = install("late");
    control.recording = false;
    control.connectAnswer = GWX_SINGLETHREADED;
    control.dwellMicros = 20;
    EXPECT_EQ(run("late"), 0);
    EXPECT_EQ(control.connectionOverlaps, 0);
    expect_all_calls_counted();
}

}  // namespace
