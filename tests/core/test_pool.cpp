// Connection pooling through the public interface: reuse of idle
// connections, the size, the key limit, matching on the identifying
// properties, detaching, resizing, discarding after external errors, pool
// handles in the connection functions, and flushing.
#include <cstring>
#include <vector>

#include "core/pool_fixture.h"

using namespace gwtest;

namespace {

std::vector<testconn::Call> calls_of(testconn::Control &control, int method) {
    return control.calls_of(method);
}

// A pool handle is only a number until it connects; connecting attaches a real connection and
// disconnecting gives it back. The connector's own counters therefore tell reuse from a new
// connect: they stay at 2 connects and 0 disconnects although three handles have connected.
TEST_F(PoolTest, ThirdHandleReusesAnIdleConnectionWithoutANewConnect) {
    configure("pooled, 2");
    const GWCONNECTION a = pool_handle("srv", "alice", "secret");
    const GWCONNECTION b = pool_handle("srv", "alice", "secret");
    EXPECT_NE(a, b);
    EXPECT_EQ(GWConnectionConnect(a), 0u);
    EXPECT_EQ(GWConnectionConnect(b), 0u);
    EXPECT_EQ(control().connects, 2);
    EXPECT_EQ(holding(), 2);
    EXPECT_EQ(GWConnectionDisconnect(a), 0u);
    EXPECT_EQ(GWConnectionDisconnect(b), 0u);
    EXPECT_EQ(control().disconnects, 0) << "idle connections stay connected";
    // Answers for the handle, not for the connection it gave back, which is still connected in the
    // pool.
    EXPECT_EQ(property_int(a, GWPROP_ISCONNECTED), 0);

    const GWCONNECTION c = pool_handle("srv", "alice", "secret");
    EXPECT_EQ(GWConnectionConnect(c), 0u);
    EXPECT_EQ(control().connects, 2) << "an idle connection was reused";
    EXPECT_EQ(holding(), 2);
    EXPECT_EQ(property_int(c, GWPROP_ISCONNECTED), 1);
    EXPECT_EQ(property_text(c, GWPROP_USERID), "alice");
    for (GWCONNECTION h : {a, b, c}) EXPECT_EQ(GWConnectionFree(h), 0u);
}

TEST_F(PoolTest, ThirdSimultaneousHandleOnAFullPoolGetsAnUnheldConnection) {
    configure("pooled, 2");
    const GWCONNECTION a = pool_handle("srv", "u");
    const GWCONNECTION b = pool_handle("srv", "u");
    const GWCONNECTION c = pool_handle("srv", "u");
    // The order matters: a and b take both places, so c is the one whose connection stays outside
    // the pool. The disconnect counts below rest on that.
    for (GWCONNECTION h : {a, b, c}) EXPECT_EQ(GWConnectionConnect(h), 0u);
    EXPECT_EQ(control().connects, 3);
    EXPECT_EQ(holding(), 2) << "the pool never holds more than its size";

    // Full with nothing idle, a request still gets a pool handle: what it
    // gets is decided when it connects.
    EXPECT_LT(alloc(kPooled, GWCONNF_POOLED), 0);

    EXPECT_EQ(GWConnectionDisconnect(c), 0u);
    EXPECT_EQ(control().disconnects, 1) << "the unheld connection is disconnected";
    EXPECT_EQ(holding(), 2);
    EXPECT_EQ(GWConnectionDisconnect(a), 0u);
    EXPECT_EQ(control().disconnects, 1) << "a held one goes back to the pool";
}

TEST_F(PoolTest, SizeIsMinusOneWithoutPoolAndTwentyWithoutConfiguration) {
    // -1 means there is no such pool, as opposed to a pool of size 0. The first pool handle
    // creates the pool, still without a connection, so holding() then answers 0.
    EXPECT_EQ(size(), -1);
    EXPECT_EQ(holding(), -1);
    pool_handle();
    EXPECT_EQ(size(), 20);
    EXPECT_EQ(holding(), 0);
    Stream other("other");
    EXPECT_EQ(GWPoolGetSize(other.get()), -1);
    EXPECT_EQ(GWPoolGetSize(nullptr), -1);
}

TEST_F(PoolTest, ConfigurationIsReadAsATextListOfGroups) {
    // A semicolon ends a group, and within one the first number is the size and the second the key
    // limit. In "other, 5, 1; pooled, 7, 3" the pool gets size 7 and limit 3.
    struct Case {
        const char *setting;
        GWINT size;
    } cases[] = {
        {"pooled, 2", 2},
        {"other, 5, 1; pooled, 7, 3", 7},
        {"pooled; other, 4", 20},       // a group without a size is ignored
        {"pooled, x, 3", 20},          // x starts the next group
        {"other, 4, pooled, 9", 9},    // no key limit: the name starts the next group
        {"Pooled, 3", 20},             // names compare exactly
        {" pooled ,, 11 ", 11},        // empty pieces are dropped, blanks trimmed
    };
    for (const Case &c : cases) {
        configure(c.setting);
        EXPECT_EQ(GWPoolFlush(), 0u);  // the configuration is read again
        // A pool takes its size when a handle is first requested. The handle can be freed at once,
        // since the pool itself stays and can still be asked for its size.
        GWConnectionFree(pool_handle());
        EXPECT_EQ(size(), c.size) << c.setting;
    }
}

TEST_F(PoolTest, OnlyEqualIdentifyingPropertiesReuseAConnection) {
    // Size 5 is just enough. The first connection and the four that do not match fill the pool, so
    // the last case still finds the first one idle; with a smaller pool it would have been closed
    // as the oldest.
    configure("pooled, 5");
    const GWCONNECTION first = pool_handle("srv", "alice", "secret");
    EXPECT_EQ(GWConnectionConnect(first), 0u);
    EXPECT_EQ(GWConnectionDisconnect(first), 0u);
    struct Case {
        const char *server, *user, *password;
        bool reused;
    } cases[] = {
        {"srv", "bob", "secret", false},    // another user never gets alice's connection
        {"other", "alice", "secret", false},
        {"srv", "alice", "Secret", false},  // the password counts, compared protected
        {"srv", "alice", "", false},
        {"srv", "alice", "secret", true},
    };
    for (const Case &c : cases) {
        const int before = control().connects;
        const GWCONNECTION h = pool_handle(c.server, c.user, c.password);
        set_text(h, GWPROP_METADATA, "ORDERS");  // not identifying
        EXPECT_EQ(GWConnectionConnect(h), 0u);
        EXPECT_EQ(control().connects - before, c.reused ? 0 : 1) << c.user << " " << c.password;
        EXPECT_EQ(property_text(h, GWPROP_SERVER), c.server);
        EXPECT_EQ(property_text(h, GWPROP_USERID), c.user);
        EXPECT_EQ(GWConnectionFree(h), 0u);
    }
}

TEST_F(PoolTest, FullPoolMakesRoomFromItsOldestIdleConnection) {
    configure("pooled, 2");
    // Freeing each handle before the next connects leaves two idle connections, alice's the older.
    // Carol matches neither and the pool is full, so alice's is closed, and bob's can still be
    // reused without a new connect.
    for (const char *user : {"alice", "bob"}) {
        const GWCONNECTION h = pool_handle("srv", user);
        EXPECT_EQ(GWConnectionConnect(h), 0u);
        EXPECT_EQ(GWConnectionFree(h), 0u);
    }
    const GWCONNECTION carol = pool_handle("srv", "carol");
    EXPECT_EQ(GWConnectionConnect(carol), 0u);
    EXPECT_EQ(control().disconnects, 1) << "alice's idle connection made room";
    EXPECT_EQ(holding(), 2) << "carol's is held";
    EXPECT_EQ(GWConnectionFree(carol), 0u);
    const int before = control().connects;
    const GWCONNECTION bob = pool_handle("srv", "bob");
    EXPECT_EQ(GWConnectionConnect(bob), 0u);
    EXPECT_EQ(control().connects, before) << "bob's is still there";
}

TEST_F(PoolTest, PasswordReachesTheConnectorProtectedAndReadsBackInClear) {
    // Switched on before the connect, because attaching is what passes the handle's properties to
    // the connector, and the last loop inspects those calls.
    control().recording = true;
    const GWCONNECTION h = pool_handle("srv", "alice", "secret");
    // Unattached, the handle keeps the password like a connection does:
    // only a protected value given back reads as clear text.
    EXPECT_EQ(property_text(h, GWPROP_PASSWORD), "");
    EXPECT_EQ(GWConnectionConnect(h), 0u);
    Stream value;
    ASSERT_EQ(GWConnectionGetPropertyStream(h, GWPROP_PROTECTEDPASSWORD, 0, value.get()), 0u);
    ASSERT_GE(value.str().size(), 8u);
    // The explicit length compares exactly the four leading bytes that mark a protected value. The
    // same password read through GWPROP_PASSWORD afterwards comes back in clear.
    EXPECT_EQ(value.str().substr(0, 4), std::string("\xFF\xFE\x02\x01", 4));
    EXPECT_EQ(value.str().find("secret"), std::string::npos);
    EXPECT_EQ(GWConnectionGetPropertyStream(h, GWPROP_PASSWORD, GWSTREAMFMT_NATIVE, value.get()),
              0u);
    EXPECT_EQ(value.str(), "secret");
    for (const testconn::Call &call : calls_of(control(), GWXMETHOD_SETPROPERTY))
        EXPECT_EQ(call.value.find("secret"), std::string::npos) << "never in the clear";
}

TEST_F(PoolTest, KeyLimitBoundsHeldConnectionsPerServer) {
    // The limit of 1 applies per server and well before the size of 5. a is held, b exceeds the
    // limit for srv and gets an unheld connection, and c counts under its own server, so 2 are
    // held.
    configure("pooled, 5, 1");
    const GWCONNECTION a = pool_handle("srv", "u");
    const GWCONNECTION b = pool_handle("srv", "u");
    const GWCONNECTION c = pool_handle("elsewhere", "u");
    for (GWCONNECTION h : {a, b, c}) EXPECT_EQ(GWConnectionConnect(h), 0u);
    EXPECT_EQ(holding(), 2) << "one per server";
    EXPECT_EQ(GWConnectionDisconnect(b), 0u);
    EXPECT_EQ(control().disconnects, 1) << "the second of srv was not held";
}

TEST_F(PoolTest, DetachPutsBackThePropertiesTheClientSet) {
    // With size 1 the handle b can only get the connection that a used, so anything left over from
    // a would show.
    configure("pooled, 1");
    const GWCONNECTION a = pool_handle("srv", "u");
    set_text(a, GWPROP_METADATA, "ORDERS");
    const GWINT retries = 5;
    EXPECT_EQ(GWConnectionConnect(a), 0u);
    EXPECT_EQ(GWConnectionSetPropertyInt(a, 1, &retries), 0u);  // while attached
    EXPECT_EQ(property_int(a, 1), 5);
    EXPECT_EQ(GWConnectionFree(a), 0u);  // detaches first

    const GWCONNECTION b = pool_handle("srv", "u");
    EXPECT_EQ(GWConnectionConnect(b), 0u);
    EXPECT_EQ(control().connects, 1);
    GWSTATUS rc = 0;
    EXPECT_EQ(property_text(b, GWPROP_METADATA, &rc), "");
    EXPECT_EQ(rc, 0u);
    // Starts at -1 so that the 0 below is known to come from the call.
    GWINT value = -1;
    EXPECT_EQ(GWConnectionGetPropertyInt(b, 1, &value), 0u);
    EXPECT_EQ(value, 0) << "back to the template's null";

    // What a handle collected while attached comes along on its next attach.
    EXPECT_EQ(GWConnectionSetPropertyInt(b, 1, &retries), 0u);
    EXPECT_EQ(GWConnectionDisconnect(b), 0u);
    EXPECT_EQ(property_int(b, 1), 5) << "kept by the handle";
    EXPECT_EQ(GWConnectionConnect(b), 0u);
    EXPECT_EQ(property_int(b, 1), 5);
}

TEST_F(PoolTest, DetachRollsBackWhatTheUserLeftOpen) {
    configure("pooled, 1");
    const GWCONNECTION a = pool_handle("srv", "u");
    ASSERT_EQ(GWConnectionConnect(a), 0u);
    // Recording starts after the connect, so the one action found is the rollback that the detach
    // makes.
    control().clear();
    control().recording = true;
    EXPECT_EQ(GWConnectionDisconnect(a), 0u);
    control().recording = false;
    const std::vector<testconn::Call> actions = calls_of(control(), GWXMETHOD_ACTION);
    ASSERT_EQ(actions.size(), 1u) << "uncommitted work must not reach the next user";
    EXPECT_EQ(actions[0].arg, GWACTION_ROLLBACK);
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(GWActivityGetStatus(), 0u) << "the rollback is the pool's own, nothing recorded";

    // A connector that offers no rollback leaves the connection reusable;
    // one whose rollback fails leaves it in an unknown state: dropped.
    struct Case {
        GWSTATUS answer;
        int holdingAfter;
        int disconnectsAfter;
    };
    // The order of the cases matters. After 12289 the connection goes back to the pool, so the
    // second case reuses it and connects stays 1; after 12325 it is closed and nothing would be
    // left to reuse.
    for (const Case &k : {Case{12289, 1, 0}, Case{12325, 0, 1}}) {
        ASSERT_EQ(GWConnectionConnect(a), 0u);
        EXPECT_EQ(control().connects, 1) << "reused";
        control().disconnects = 0;
        // Queues the answer for the rollback that the next disconnect makes. The disconnect itself
        // answers 0 in both cases, so the caller never sees the rollback's outcome.
        control().answers[GWXMETHOD_ACTION].push_back(k.answer);
        EXPECT_EQ(GWConnectionDisconnect(a), 0u) << k.answer;
        EXPECT_EQ(holding(), k.holdingAfter) << k.answer;
        EXPECT_EQ(control().disconnects, k.disconnectsAfter) << k.answer;
    }
}

TEST_F(PoolTest, ChangingAnIdentifyingPropertyWhileAttachedDiscardsTheConnection) {
    configure("pooled, 2");
    const GWCONNECTION a = pool_handle("srv", "alice");
    EXPECT_EQ(GWConnectionConnect(a), 0u);
    // The connection is still signed on as alice but now carries bob's name. If it went back to
    // the pool, a request for bob would match it and work under alice's sign-on.
    set_text(a, GWPROP_USERID, "bob");
    EXPECT_EQ(GWConnectionDisconnect(a), 0u);
    EXPECT_EQ(holding(), 0);
    EXPECT_EQ(control().disconnects, 1);
    const GWCONNECTION b = pool_handle("srv", "bob");
    EXPECT_EQ(GWConnectionConnect(b), 0u);
    EXPECT_EQ(control().connects, 2) << "signed on as alice: not bob's";
}

TEST_F(PoolTest, ResizeToZeroWithDiscardDropsTheIdleConnections) {
    configure("pooled, 3");
    const GWCONNECTION a = pool_handle("srv", "u");
    const GWCONNECTION b = pool_handle("srv", "u");
    const GWCONNECTION c = pool_handle("srv", "u");
    for (GWCONNECTION h : {a, b, c}) EXPECT_EQ(GWConnectionConnect(h), 0u);
    EXPECT_EQ(GWConnectionDisconnect(a), 0u);
    EXPECT_EQ(GWConnectionDisconnect(b), 0u);
    Stream name(kPooled);
    // Resizing alone changes only the limit. With discard the two idle connections close, leaving
    // 1 held and 2 disconnects; c's is in use and closes at its own detach, as 1 held is over the
    // size of 0.
    EXPECT_EQ(GWPoolResize(name.get(), 0, 0), 0u);
    EXPECT_EQ(holding(), 3) << "without discard nothing goes at once";
    EXPECT_EQ(GWPoolResize(name.get(), 0, 1), 0u);
    EXPECT_EQ(size(), 0);
    EXPECT_EQ(holding(), 1) << "the attached one stays";
    EXPECT_EQ(control().disconnects, 2);
    EXPECT_EQ(GWConnectionDisconnect(c), 0u);
    EXPECT_EQ(holding(), 0) << "over the size: dropped on detach";
    EXPECT_EQ(control().disconnects, 3);

    Stream unknown("unknown");
    EXPECT_EQ(GWPoolResize(unknown.get(), 1, 1), 12308u);
    EXPECT_EQ(GWPoolResize(nullptr, 1, 1), 12308u);
}

TEST_F(PoolTest, ExternalErrorDiscardsEveryHeldConnectionOfThatServer) {
    configure("pooled, 5");
    const GWCONNECTION a1 = pool_handle("A", "u");
    const GWCONNECTION a2 = pool_handle("A", "u");
    // Another user on the same server, so its failure shows that the server alone decides which
    // connections are discarded.
    const GWCONNECTION a3 = pool_handle("A", "other");
    const GWCONNECTION b = pool_handle("B", "u");
    for (GWCONNECTION h : {a1, a2, a3, b}) EXPECT_EQ(GWConnectionConnect(h), 0u);
    for (GWCONNECTION h : {a1, a2, b}) EXPECT_EQ(GWConnectionDisconnect(h), 0u);
    EXPECT_EQ(holding(), 4);

    // Fails every property read until it is set back to 0, so it is cleared before the rest of the
    // test. Of the 4 held, a1 and a2 go at once, which leaves a3, still attached, and b.
    control().fail[GWXMETHOD_GETPROPERTY] = 12325;
    GWSTATUS rc = 0;
    property_text(a3, GWPROP_METADATA, &rc);
    EXPECT_EQ(rc, 12325u);
    control().fail[GWXMETHOD_GETPROPERTY] = 0;
    EXPECT_EQ(holding(), 2) << "A's idle connections left at once";

    EXPECT_EQ(GWConnectionDisconnect(a3), 0u);
    EXPECT_EQ(holding(), 1) << "the failing one leaves when detached";
    EXPECT_EQ(control().disconnects, 3);

    const int before = control().connects;
    const GWCONNECTION a4 = pool_handle("A", "u");
    const GWCONNECTION b2 = pool_handle("B", "u");
    EXPECT_EQ(GWConnectionConnect(a4), 0u);
    EXPECT_EQ(GWConnectionConnect(b2), 0u);
    EXPECT_EQ(control().connects - before, 1) << "A connects afresh, B is reused";
}

TEST_F(PoolTest, UnattachedHandleKeepsItsOwnPropertyList) {
    const GWCONNECTION h = pool_handle();
    // An ordinary connection of the same connector, walked in step with the handle as the
    // reference for each entry.
    const GWCONNECTION plain = alloc(kPooled);
    // The listing of an unattached handle is a connection's listing.
    for (int direction = GWLIST_FIRST;; direction = GWLIST_NEXT) {
        GWPROPID idH = 0, idC = 0;
        int typeH = 0, typeC = 0;
        uint32_t flagsH = 0, flagsC = 0;
        Stream nameH, nameC;
        const GWSTATUS rcH = GWConnectionListProperty(h, direction, &idH, &typeH, &flagsH, nameH.get());
        const GWSTATUS rcC =
            GWConnectionListProperty(plain, direction, &idC, &typeC, &flagsC, nameC.get());
        // An assertion that ends the test, because once one listing stops before the other the
        // remaining comparisons mean nothing. Both have to end with 12290 in the same pass.
        ASSERT_EQ(rcH, rcC);
        EXPECT_EQ(idH, idC);
        EXPECT_EQ(typeH, typeC);
        EXPECT_EQ(flagsH, flagsC);
        EXPECT_EQ(nameH.str(), nameC.str());
        if (rcH != 0) {
            EXPECT_EQ(rcH, 12290u);
            break;
        }
    }
    EXPECT_EQ(GWConnectionListProperty(h, 3, nullptr, nullptr, nullptr, nullptr), 12292u);
    int type = 0;
    uint32_t flags = 0;
    EXPECT_EQ(GWConnectionLookupProperty(h, GWPROP_USERID, &type, &flags, nullptr), 1);
    EXPECT_EQ(flags, GWPROPF_BACKEND);

    set_text(h, GWPROP_SERVER, "srv");
    EXPECT_EQ(property_text(h, GWPROP_SERVER), "srv");
    EXPECT_EQ(property_text(h, GWPROP_NAME), kPooled);
    EXPECT_EQ(property_int(h, GWPROP_ISCONNECTED), 0);
    GWINT value = 0;
    // The unattached handle checks ids itself: 99 is unknown for reading and writing (12555), and
    // the name is known but cannot be set (12558). None of this connects.
    EXPECT_EQ(GWConnectionGetPropertyInt(h, 99, &value), 12555u);
    Stream text("x");
    EXPECT_EQ(GWConnectionSetPropertyStream(h, GWPROP_NAME, text.get()), 12558u);
    EXPECT_EQ(GWConnectionSetPropertyStream(h, 99, text.get()), 12555u);
    EXPECT_EQ(control().connects, 0);
}

TEST_F(PoolTest, UnknownPoolHandleAnswersLikeAnUnknownConnection) {
    // Makes sure the pool exists, so the calls below fail on the handle and not for want of a
    // pool. Lookup answers 0 for not found, and freeing an unknown handle counts as success.
    pool_handle();
    const GWCONNECTION unknown = -5;
    GWINT value = 0;
    Stream text("x");
    EXPECT_EQ(GWConnectionConnect(unknown), 12308u);
    EXPECT_EQ(GWConnectionDisconnect(unknown), 12308u);
    EXPECT_EQ(GWConnectionGetPropertyInt(unknown, GWPROP_ISCONNECTED, &value), 12308u);
    EXPECT_EQ(GWConnectionSetPropertyStream(unknown, GWPROP_SERVER, text.get()), 12308u);
    EXPECT_EQ(GWConnectionListProperty(unknown, GWLIST_FIRST, nullptr, nullptr, nullptr, nullptr),
              12308u);
    EXPECT_EQ(GWConnectionLookupProperty(unknown, GWPROP_SERVER, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GWConnectionFree(unknown), 0u);
}

TEST_F(PoolTest, UnattachedHandleHasNoConnectionForOperations) {
    const GWCONNECTION h = pool_handle("srv", "u");
    // Starts at 1 so that the 0 below shows the failed copy cleared it. Once h is attached the
    // copy is an ordinary connection with a positive handle, not another pool handle.
    GWCONNECTION copy = 1;
    EXPECT_EQ(GWConnectionCopy(&copy, h), 12323u);
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(GWConnectionLog(h, 12545), 12308u) << "names no connection";
    EXPECT_EQ(GWConnectionConnect(h), 0u);
    EXPECT_EQ(GWConnectionCopy(&copy, h), 0u);
    EXPECT_GT(copy, 0) << "a copy of the real connection";
    EXPECT_EQ(property_text(copy, GWPROP_SERVER), "srv");
}

TEST_F(PoolTest, FreeingAnAttachedHandleHandsItsConnectionBack) {
    configure("pooled, 1");
    const GWCONNECTION held = pool_handle("srv", "u");
    const GWCONNECTION unheld = pool_handle("srv", "u");
    // Connected first to take the only place; the second handle then gets a connection outside the
    // pool. Freeing that one disconnects and terminates it, while freeing the held one only gives
    // it back.
    EXPECT_EQ(GWConnectionConnect(held), 0u);
    EXPECT_EQ(GWConnectionConnect(unheld), 0u);
    control().recording = true;
    EXPECT_EQ(GWConnectionFree(unheld), 0u);
    EXPECT_EQ(control().disconnects, 1);
    EXPECT_EQ(calls_of(control(), GWXMETHOD_TERMINATE).size(), 1u) << "and freed";
    EXPECT_EQ(GWConnectionFree(held), 0u);
    EXPECT_EQ(control().disconnects, 1) << "back in the pool";
    EXPECT_EQ(calls_of(control(), GWXMETHOD_TERMINATE).size(), 1u);
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(GWConnectionConnect(held), 12308u) << "forgotten";
}

TEST_F(PoolTest, FlushAndSessionEndDisconnectEverything) {
    const GWCONNECTION a = pool_handle("srv", "u");
    const GWCONNECTION b = pool_handle("srv", "u");
    EXPECT_EQ(GWConnectionConnect(a), 0u);
    EXPECT_EQ(GWConnectionConnect(b), 0u);
    EXPECT_EQ(GWConnectionDisconnect(b), 0u);
    EXPECT_EQ(GWPoolFlush(), 0u);
    EXPECT_EQ(control().disconnects, 2) << "idle and attached alike";
    EXPECT_EQ(size(), -1);
    // The flush also forgets the handles, so a has become an unknown handle and not merely a
    // detached one.
    EXPECT_EQ(GWConnectionConnect(a), 12308u);

    const GWCONNECTION c = pool_handle("srv", "u");
    EXPECT_EQ(GWConnectionConnect(c), 0u);
    // Recording covers only the end of the session, so the terminate count leaves out what the
    // flush above ended.
    control().recording = true;
    session_.reset();
    EXPECT_EQ(control().disconnects, 3) << "the session's end flushes the pool";
    // The template and the connection, each terminated once.
    EXPECT_EQ(calls_of(control(), GWXMETHOD_TERMINATE).size(), 2u);
}

TEST_F(PoolTest, PoolingRequestsNeedPoolingEnabledAndAPoolingConnector) {
    EXPECT_EQ(GWPoolIsEnabled(), 1);
    EXPECT_EQ(GWPoolDisable(), 0u);
    EXPECT_EQ(GWPoolIsEnabled(), 0);
    // A request that cannot be pooled does not fail but yields an ordinary connection. The sign
    // tells which it was: positive for a connection, negative for a pool handle.
    EXPECT_GT(alloc(kPooled, GWCONNF_POOLED), 0);
    EXPECT_EQ(size(), -1);
    EXPECT_EQ(GWPoolEnable(), 0u);

    testconn::Control &noPool = install("nopool");
    noPool.flags |= GWXF_NOPOOL;
    EXPECT_GT(alloc("nopool", GWCONNF_POOLED), 0) << "the connector refuses pooling";
    EXPECT_LT(alloc(kPooled, GWCONNF_POOLED), 0);
}

TEST_F(PoolTest, HandleNumbersWrapAndSkipLiveOnes) {
    EXPECT_EQ(static_cast<uint32_t>(pool_handle()), 0x80000001u);
    EXPECT_EQ(static_cast<uint32_t>(pool_handle()), 0x80000002u);
    // Moves the counter to make the wrap testable. After 0xFFFFFFFF numbering restarts at
    // 0x88000001, which is live, so the next free number 0x88000002 is given. All these values
    // have the top bit set, which makes every pool handle negative as a signed number.
    state().poolHandleCounter = 0x88000001u;
    const GWCONNECTION live = pool_handle();
    EXPECT_EQ(static_cast<uint32_t>(live), 0x88000001u);
    state().poolHandleCounter = 0xFFFFFFFFu;
    EXPECT_EQ(static_cast<uint32_t>(pool_handle()), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(pool_handle()), 0x88000002u) << "0x88000001 is in use";
    // The live handle is still itself.
    set_text(live, GWPROP_SERVER, "live");
    EXPECT_EQ(property_text(live, GWPROP_SERVER), "live");
}

}  // namespace
