// The socket channels with a real listener and client in one process: the
// peer side runs on a thread where both must act at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "common/codes.h"
#include "plat/services_fixture.h"

namespace {

// Gives each test its own pair of ports and closes the sockets it leaves open. A socket stays in
// the list from keep() until TearDown or forget(); whoever closes one earlier must also forget it,
// or TearDown would close the number again, which may by then belong to another descriptor.
class IpcChannel : public ::testing::Test {
protected:
    void SetUp() override {
        rorezPort = gwtest::free_loopback_port();
        // Draws again until the ports differ. With a shared port, a listener on "GWCSMP" would
        // make "GWSNMP_PIPE" seem to exist as well.
        do snmpPort = gwtest::free_loopback_port();
        while (snmpPort == rorezPort);
        ASSERT_NE(rorezPort, 0);
        services.write("gw_rorez " + std::to_string(rorezPort) + "/tcp\ngw_snmp " +
                       std::to_string(snmpPort) + "/tcp\n");
    }
    void TearDown() override {
        for (GWSOCKET s : sockets) GWIPCClose(s);
    }
    // Passes the socket through, so a call can be wrapped in place. 0 means no socket and is not
    // recorded.
    GWSOCKET keep(GWSOCKET s) {
        if (s) sockets.push_back(s);
        return s;
    }
    void forget(GWSOCKET s) { sockets.erase(std::remove(sockets.begin(), sockets.end(), s), sockets.end()); }
    // A listener on "GWCSMP" and both ends of one connection to it.
    void connect_pair(GWSOCKET &client, GWSOCKET &server) {
        if (!listener) listener = keep(GWIPCCreate("GWCSMP"));
        ASSERT_NE(listener, 0);
        // Opening before accepting works on one thread because the system completes the connection
        // for a listening socket by itself; the accept then picks it up from the queue.
        client = keep(GWIPCOpen("GWCSMP", 0));
        ASSERT_NE(client, 0);
        server = keep(GWIPCWaitForConnection(listener));
        ASSERT_NE(server, 0);
    }

    gwtest::ServicesFile services;
    uint16_t rorezPort = 0, snmpPort = 0;
    GWSOCKET listener = 0;
    std::vector<GWSOCKET> sockets;
};

// Waits without a time limit. Tests call it before a call that does not wait, since what the peer
// sent may not have arrived yet.
bool wait_readable(GWSOCKET s) {
    pollfd item = {s, POLLIN, 0};
    return poll(&item, 1, -1) == 1;
}

// Bytes received but not yet read. The -1 on failure ends both kinds of waiting loop, the one that
// runs while the count is 0 and the one that runs while it is above 0.
int bytes_waiting(GWSOCKET s) {
    int n = 0;
    return ioctl(s, FIONREAD, &n) == 0 ? n : -1;
}

TEST(IpcStartup, NeedsAPortForTheControlStoreChannel) {
    gwtest::ServicesFile services;
    // A lookup falls back to the system database, so an entry there would supply the port that
    // this test needs to be missing.
    if (gw::ipc_lookup_port("gw_rorez")) GTEST_SKIP() << "the system services database has gw_rorez";
    // A port for the other channel alone is not enough, while gw_rorez alone is, as the last part
    // shows.
    for (const char *file : {"", "gw_snmp 47002/tcp\n"}) {
        services.write(file);
        EXPECT_EQ(GWIPCStartup(), gw::GWE_IPC_NO_PORT) << file;
    }
    services.write("gw_rorez 47001/tcp\n");
    EXPECT_EQ(GWIPCStartup(), gw::GW_OK);
    EXPECT_EQ(GWIPCCleanup(), gw::GW_OK);
}

TEST_F(IpcChannel, UnknownServiceCannotBeOpenedCreatedOrTested) {
    // With a listener running, a 0 below means that the name was refused, not merely that no
    // server was there.
    listener = keep(GWIPCCreate("GWCSMP"));
    ASSERT_NE(listener, 0);
    for (const char *name : {"GWOTHER", "gw_rorez", "", static_cast<const char *>(nullptr)}) {
        const char *shown = name ? name : "(null)";
        EXPECT_EQ(GWIPCExists(name, 0), 0) << shown;
        // None of these should succeed, but keep() makes sure a socket opened by mistake is
        // closed.
        EXPECT_EQ(keep(GWIPCOpen(name, 0)), 0) << shown;
        EXPECT_EQ(keep(GWIPCCreate(name)), 0) << shown;
    }
}

TEST_F(IpcChannel, ExistsWhileAListenerHoldsThePort) {
    EXPECT_EQ(GWIPCExists("GWCSMP", 0), 0);
    // Not passed to keep(), because the test closes the listener itself.
    listener = GWIPCCreate("GWCSMP");
    ASSERT_NE(listener, 0);
    EXPECT_EQ(GWIPCExists("GWCSMP", 0), 1);
    EXPECT_EQ(GWIPCExists("GWSNMP_PIPE", 0), 0);
    EXPECT_EQ(GWIPCClose(listener), 1);
    EXPECT_EQ(GWIPCExists("GWCSMP", 0), 0);
}

// Two rules must hold together: a port with an active listener refuses a second one, yet a port
// with only lingering connections can be bound again. On Linux, SO_REUSEADDR on the listener gives
// this combination.
TEST_F(IpcChannel, SecondListenerOnThePortIsRefusedButARestartedOneBinds) {
    GWSOCKET client, server;
    connect_pair(client, server);
    EXPECT_EQ(GWIPCCreate("GWCSMP"), 0);  // address in use: answered at once
    // The server closes first, so its end lingers on the port (TIME_WAIT);
    // a restarted server must still be able to bind.
    for (GWSOCKET s : {server, client, listener}) {
        EXPECT_EQ(GWIPCClose(s), 1);
        forget(s);
    }
    listener = keep(GWIPCCreate("GWCSMP"));
    EXPECT_NE(listener, 0);
}

TEST_F(IpcChannel, WriteAndReadCarryALargePayloadUntilThePeerCloses) {
    GWSOCKET client, server;
    connect_pair(client, server);
    // 3 MiB may be more than the socket buffers hold, so the write can block until the other end
    // reads. That is why it runs on its own thread.
    std::string payload(3 << 20, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 251 shifts the pattern, so byte 0 is 0 but
    // byte 256 is 1, and a lost or swapped block does not go unnoticed.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7 + i / 251);

    int written = 0, closed = 0;
    uint32_t sent = 0;
    std::thread writer([&] {
        written = GWIPCWrite(client, payload.data(), static_cast<uint32_t>(payload.size()), &sent);
        closed = GWIPCClose(client);
    });
    std::string received;
    std::vector<char> buffer(65536);
    uint32_t length = 0;
    int more = 0, ok;
    // Ends on an error (0) or at the end of the stream (1 with length 0). The second comes only
    // because the writer closes its socket when done.
    while ((ok = GWIPCRead(server, buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &more)) == 1 &&
           length > 0)
        received.append(buffer.data(), length);
    // The join comes before written, sent and closed are looked at, since they are plain variables
    // set by the other thread.
    writer.join();
    forget(client);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(sent, payload.size());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(more, 0);
    EXPECT_TRUE(received == payload) << "received " << received.size() << " bytes";
}

TEST_F(IpcChannel, ReadSaysMoreWhenFurtherDataArrivesSoonAfter) {
    GWSOCKET client, server;
    connect_pair(client, server);
    // "first" must have arrived before the reader starts. Only then does a count back at 0, in the
    // loop further down, mean that the reader has taken it.
    ASSERT_EQ(GWIPCWrite(client, "first", 5, nullptr), 1);
    while (bytes_waiting(server) == 0) sched_yield();

    char buffer[64];
    uint32_t length = 99;
    int more = 99, ok = 0;
    std::thread reader([&] { ok = GWIPCRead(server, buffer, sizeof buffer, &length, &more); });
    // Once the reader has taken "first", send the second chunk while it
    // waits to see whether more follows.
    while (bytes_waiting(server) > 0) sched_yield();
    ASSERT_EQ(GWIPCWrite(client, "second", 6, nullptr), 1);
    reader.join();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::string(buffer, length), "first");
    EXPECT_EQ(more, 1);

    EXPECT_EQ(GWIPCClose(client), 1);
    forget(client);
    // The peer has closed, but the bytes it sent before that can still be read.
    EXPECT_EQ(GWIPCReadNW(server, buffer, sizeof buffer, &length, &more), 1);
    EXPECT_EQ(std::string(buffer, length), "second");
    EXPECT_EQ(more, 0);  // only the end of the stream follows
}

TEST_F(IpcChannel, ReadFromAClosedPeerAnswersOneWithLengthZero) {
    GWSOCKET client, server;
    connect_pair(client, server);
    EXPECT_EQ(GWIPCDisconnect(client), 1);
    forget(client);
    char buffer[16];
    uint32_t length = 99;
    int more = 99;
    // A closed peer is a success with length 0; an error answers 0. The read loop of the large
    // payload test relies on this difference.
    EXPECT_EQ(GWIPCRead(server, buffer, sizeof buffer, &length, &more), 1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(GWIPCRead(server, buffer, sizeof buffer, nullptr, nullptr), 1);
}

TEST(IpcRead, ErrorsAnswerZeroWithLengthZero) {
    char buffer[16];
    // 0 stands for "no socket" and -1 is not a valid descriptor. The outputs start at 99 to show
    // that a failing read clears them.
    for (GWSOCKET s : {0, -1}) {
        uint32_t length = 99;
        int more = 99;
        EXPECT_EQ(GWIPCRead(s, buffer, sizeof buffer, &length, &more), 0) << s;
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(more, 0);
        EXPECT_EQ(GWIPCTransact(s, buffer, sizeof buffer, "x", 1, &length, &more), 0) << s;
        EXPECT_EQ(length, 0u);
    }
}

TEST_F(IpcChannel, WriteToAClosedPeerFailsWithoutSigpipe) {
    std::signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end this test process
    GWSOCKET client, server;
    connect_pair(client, server);
    EXPECT_EQ(GWIPCClose(server), 1);
    forget(server);
    std::vector<char> chunk(65536, 'x');
    uint32_t sent = 0;
    int ok = 1;
    // The first writes can succeed, as the system accepts the data before it learns that the peer
    // is gone. The loop goes on until one fails, and stops after 1000 chunks, 62.5 MiB, at the
    // latest.
    for (int i = 0; i < 1000 && ok; ++i)
        ok = GWIPCWrite(client, chunk.data(), static_cast<uint32_t>(chunk.size()), &sent);
    EXPECT_EQ(ok, 0);
    // sent belongs to the last, failed call, so it must be short of a whole chunk.
    EXPECT_LT(sent, chunk.size());
}

TEST_F(IpcChannel, TransactWritesTheRequestAndReadsTheReply) {
    GWSOCKET client, server;
    connect_pair(client, server);
    const std::string request = "request of 21 bytes..";
    std::string seen(request.size(), '\0');
    std::thread manager([&] {
        // MSG_WAITALL holds the reply back until all 21 bytes of the request are in, even if they
        // arrive in pieces.
        recv(server, &seen[0], seen.size(), MSG_WAITALL);
        GWIPCWrite(server, "reply", 5, nullptr);
        GWIPCClose(server);
    });
    char reply[64];
    uint32_t length = 0;
    int more = 99;
    int ok = GWIPCTransact(client, reply, sizeof reply, request.data(), static_cast<uint32_t>(request.size()),
                           &length, &more);
    manager.join();
    // Done after the join and on this thread, so the list of sockets needs no lock.
    forget(server);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(seen, request);
    EXPECT_EQ(std::string(reply, length), "reply");
    EXPECT_EQ(more, 0);
}

TEST_F(IpcChannel, CheckForConnectionTakesOnlyAPendingOne) {
    listener = keep(GWIPCCreate("GWCSMP"));
    ASSERT_NE(listener, 0);
    EXPECT_EQ(GWIPCCheckForConnection(listener), 0);
    GWSOCKET client = keep(GWIPCOpen("GWCSMP", 0));
    ASSERT_NE(client, 0);
    ASSERT_TRUE(wait_readable(listener));
    GWSOCKET server = keep(GWIPCCheckForConnection(listener));
    EXPECT_NE(server, 0);
    // The accepted connection has left the queue, so the next check finds none and answers 0
    // without waiting.
    EXPECT_EQ(GWIPCCheckForConnection(listener), 0);
    EXPECT_EQ(GWIPCCheckForConnection(0), 0);
    EXPECT_EQ(GWIPCWaitForConnection(0), 0);
}

TEST_F(IpcChannel, PeekSeesWaitingData) {
    GWSOCKET client, server;
    connect_pair(client, server);
    EXPECT_EQ(GWIPCPeek(server), 0);
    ASSERT_EQ(GWIPCWrite(client, "x", 1, nullptr), 1);
    ASSERT_TRUE(wait_readable(server));
    EXPECT_EQ(GWIPCPeek(server), 1);
    EXPECT_EQ(GWIPCPeek(0), 0);
}

TEST_F(IpcChannel, SocketsAreCloseOnExecAndNeverNumberZero) {
    GWSOCKET client, server;
    connect_pair(client, server);
    // Covers the three ways to get a socket: created, accepted and opened. Each must carry the
    // flag so that programs started later do not inherit it.
    for (GWSOCKET s : {listener, client, server})
        EXPECT_TRUE(fcntl(s, F_GETFD) & FD_CLOEXEC) << s;

    // With standard input closed the system hands out descriptor 0 next;
    // 0 means "no socket" here, so the channel must use another number.
    int savedStdin = dup(0);
    ASSERT_GE(savedStdin, 0);
    close(0);
    GWSOCKET opened = keep(GWIPCOpen("GWCSMP", 0));
    // Standard input is restored before the checks, so a failing one does not leave the process
    // without it.
    dup2(savedStdin, 0);
    close(savedStdin);
    EXPECT_GT(opened, 0);
    EXPECT_TRUE(fcntl(opened, F_GETFD) & FD_CLOEXEC);
}

TEST(IpcClose, SocketZeroIsNothingToClose) {
    // Closing "no socket" counts as success, unlike reading from it, while -1 reports a failed
    // close.
    EXPECT_EQ(GWIPCClose(0), 1);
    EXPECT_EQ(GWIPCDisconnect(0), 1);
    EXPECT_EQ(GWIPCShutdown(0, "GWCSMP"), 1);
    EXPECT_EQ(GWIPCClose(-1), 0);
    EXPECT_EQ(GWIPCShutdown(-1, "GWCSMP"), 0);
}

}  // namespace
