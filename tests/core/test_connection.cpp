// Connections: creation, copies, freeing, connect and disconnect, failures
// recorded with the connection and method, and calls back into the
// runtime from inside entry points.
#include "common/codes.h"
#include "core/connector_fixture.h"
#include "core/connector_library.h"

using namespace gwtest;

namespace {

// Installs one connector, "demo", for each test. The control block lives in the loaded library,
// which the base fixture keeps open until after the session has gone, so control() still works
// once a test has ended the session itself.
class ConnectionTest : public ConnectorTest {
protected:
    void SetUp() override {
        ConnectorTest::SetUp();
        control_ = &install("demo");
    }
    testconn::Control &control() { return *control_; }
    testconn::Control *control_ = nullptr;
};

// Reduces recorded calls to their method numbers, in call order, so that a whole sequence can be
// compared at once.
std::vector<int> methods(const std::vector<testconn::Call> &calls) {
    std::vector<int> out;
    for (const auto &c : calls) out.push_back(c.method);
    return out;
}

TEST_F(ConnectionTest, ArgumentChecksAndUnknownHandles) {
    Stream name("demo");
    EXPECT_EQ(GWConnectionAlloc(nullptr, name.get(), 0), 12302u);
    // Starts at a value other than 0, so the 0 seen after the failed copy must have been written
    // by the call.
    GWCONNECTION copy = 7;
    EXPECT_EQ(GWConnectionCopy(nullptr, 1), 12302u);
    EXPECT_EQ(GWConnectionCopy(&copy, 42), 0u);
    EXPECT_EQ(copy, 0) << "an unknown source gives handle 0";
    // Freeing an unknown handle succeeds quietly, while connecting or disconnecting one is refused
    // with 12308.
    EXPECT_EQ(GWConnectionFree(42), 0u);
    EXPECT_EQ(GWConnectionConnect(42), 12308u);
    EXPECT_EQ(GWConnectionDisconnect(42), 12308u);
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0u) << "checks record nothing";
}

TEST_F(ConnectionTest, HandlesDieWithTheSession) {
    const GWCONNECTION c = alloc("demo");
    EXPECT_EQ(c, 1);
    session_.reset();  // frees the connection: GWXTerminate with last = 1
    // Readable after the session's end because the fixture holds its own dlopen handle on the
    // library.
    const auto terms = control().calls_of(GWXMETHOD_TERMINATE);
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].arg, 1);
    // Without a session the answer is 12321, not the 12308 given for an unknown handle in an open
    // session; a free still succeeds.
    EXPECT_EQ(GWConnectionConnect(c), 12321u);
    EXPECT_EQ(GWConnectionFree(c), 0u);
    session_ = std::make_unique<TestSession>();
    // The new TestSession has an install directory of its own, so a connector must be installed
    // again before a connection can be made.
    install("demo2");
    EXPECT_EQ(alloc("demo2"), 1) << "handles start at 1 in a new session";
}

TEST_F(ConnectionTest, ConnectAndDisconnectOnlyChangeState) {
    const GWCONNECTION c = alloc("demo");
    EXPECT_EQ(property_int(c, GWPROP_ISCONNECTED), 0);
    EXPECT_EQ(GWConnectionDisconnect(c), 0u) << "not connected: nothing to do";
    EXPECT_EQ(GWConnectionConnect(c), 0u);
    EXPECT_EQ(GWConnectionConnect(c), 0u) << "already connected";
    EXPECT_EQ(property_int(c, GWPROP_ISCONNECTED), 1);
    EXPECT_EQ(GWConnectionDisconnect(c), 0u);
    EXPECT_EQ(GWConnectionConnect(c), 0u);
    EXPECT_EQ(GWConnectionFree(c), 0u);  // disconnects first
    // The exact sequence proves what was not passed on: the first disconnect and the second
    // connect add no call, and neither do the IsConnected reads, which the runtime answers itself.
    // The last disconnect comes from the free.
    EXPECT_EQ(methods(control().snapshot()),
              (std::vector<int>{GWXMETHOD_IDENTIFY, GWXMETHOD_INITIALIZE, GWXMETHOD_CONNECT,
                                GWXMETHOD_DISCONNECT, GWXMETHOD_CONNECT, GWXMETHOD_DISCONNECT,
                                GWXMETHOD_TERMINATE}));
}

TEST_F(ConnectionTest, DisconnectHandsOverTheSessionErrorStatus) {
    const GWCONNECTION c = alloc("demo");
    ASSERT_EQ(GWConnectionConnect(c), 0u);
    // Sets a session error unrelated to the connection; the disconnect entry point must receive
    // this code as its argument.
    GWSessionSetStatus(12307);
    EXPECT_EQ(GWConnectionDisconnect(c), 0u);
    const auto disconnects = control().calls_of(GWXMETHOD_DISCONNECT);
    ASSERT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(disconnects[0].arg, 12307);
}

TEST_F(ConnectionTest, EntryPointFailuresAreRecordedWithConnectionAndMethod) {
    struct Case {
        int method;
        GWSTATUS code;
        std::string message;
    };
    const Case cases[] = {
        {GWXMETHOD_CONNECT, 12307, "Error: Invalid fieldlist,  Connector 'demo',  Method -Connect-"},
        {GWXMETHOD_DISCONNECT, 12289,
         "Error: Requested functionality is not available,  Connector 'demo',  Method -Disconnect-"},
        {GWXMETHOD_TERMINATE, 12289,
         "Error: Requested functionality is not available,  Connector 'demo',  Method -Terminate-"},
    };
    for (const Case &k : cases) {
        // Set before the connection is made, which is harmless because no case fails Initialize.
        control().fail[k.method] = k.code;
        GWSessionClearStatus();
        const GWCONNECTION c = alloc("demo");
        // A disconnect reaches the connector only from the connected state, so that case must
        // connect first. The connect case has to stay unconnected, since its connect is the call
        // under test.
        if (k.method != GWXMETHOD_CONNECT) {
            ASSERT_EQ(GWConnectionConnect(c), 0u);
        }
        GWSTATUS rc = 0;
        if (k.method == GWXMETHOD_CONNECT) rc = GWConnectionConnect(c);
        if (k.method == GWXMETHOD_DISCONNECT) rc = GWConnectionDisconnect(c);
        if (k.method == GWXMETHOD_TERMINATE) rc = GWConnectionFree(c);
        // A free answers 0 even when Terminate fails; the failure shows only in the recorded
        // message.
        EXPECT_EQ(rc, k.method == GWXMETHOD_TERMINATE ? 0u : k.code) << k.method;
        EXPECT_EQ(last_message(), k.message);
        // A failed connect leaves the connection unconnected, a failed
        // disconnect leaves it disconnected, a failed terminate frees it.
        if (k.method == GWXMETHOD_TERMINATE) {
            // 12308 shows that the handle is gone although the connector refused to terminate.
            EXPECT_EQ(GWConnectionConnect(c), 12308u);
        } else {
            EXPECT_EQ(property_int(c, GWPROP_ISCONNECTED), 0);
            EXPECT_EQ(GWConnectionFree(c), 0u);
        }
        // Lifted before the next round, which would otherwise fail in its own preparation: the
        // disconnect case, for example, needs a working connect.
        control().fail[k.method] = 0;
    }
}

// A connection that fails to initialize is taken back completely: the caller's handle becomes 0,
// the record can no longer be found and Terminate is not called. What remains is the recorded
// failure and the used-up handle number.
TEST_F(ConnectionTest, FailedInitializeLeavesNoConnection) {
    control().fail[GWXMETHOD_INITIALIZE] = 12289;
    Stream name("demo");
    GWCONNECTION c = 4;
    EXPECT_EQ(GWConnectionAlloc(&c, name.get(), 0), 12289u);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(last_message(),
              "Error: Requested functionality is not available,  Connector 'demo',  Method -Initialize-");
    EXPECT_EQ(GWConnectionConnect(1), 12308u);
    EXPECT_TRUE(control().calls_of(GWXMETHOD_TERMINATE).empty()) << "never initialised";
    control().fail[GWXMETHOD_INITIALIZE] = 0;
    // The failed attempt used handle 1 and did not count as open.
    const GWCONNECTION next = alloc("demo");
    EXPECT_EQ(next, 2);
    // The argument is 1 for the first open connection of a connector and 0 for a copy beside its
    // source, so 1 here means the failed attempt was not counted.
    EXPECT_EQ(control().calls_of(GWXMETHOD_INITIALIZE).back().arg, 1);
    // The code is the one a first connection gets, even though the handle is now 2; it does not
    // follow the handle number.
    EXPECT_EQ(property_int(next, GWPROP_CONNECTIONCODE), 0x10001);
}

TEST_F(ConnectionTest, ConnectorDetailKeepsItsTextThroughTheConnectionLog) {
    // The connector reports the object name itself while its connect is failing. The runtime must
    // then keep that text and not replace it with its general message for 12545.
    control().callbacks = testconn::kConnectLogsDetail;
    const GWCONNECTION c = alloc("demo");
    EXPECT_EQ(GWConnectionConnect(c), 12545u);
    EXPECT_EQ(last_message(),
              "Error: Metadata object 'ORDERS' does not exist,  Connector 'demo',  Method -Connect-");

    // Reported without the connection, the runtime's generic report follows.
    control().callbacks = testconn::kConnectLogsActivity;
    EXPECT_EQ(GWConnectionConnect(c), 12545u);
    EXPECT_EQ(last_message(), "Error: Metadata object does not exist,  Connector 'demo',  Method -Connect-");
}

TEST_F(ConnectionTest, ConnectorMayCallBackFromInitialize) {
    // The connector reads its connection code from inside GWXInitialize, so the record must be
    // linked and the code assigned before that entry point runs.
    control().callbacks = testconn::kInitializeReadsCode;
    const GWCONNECTION c = alloc("demo");
    EXPECT_EQ(control().callbackStatus, 0u);
    EXPECT_EQ(control().codeSeen, 0x10001);
    EXPECT_EQ(property_int(c, GWPROP_CONNECTIONCODE), 0x10001);
}

TEST_F(ConnectionTest, NestedCallsRestoreTheOuterMethod) {
    // While answering property 1 the connector calls back into the runtime on the same connection.
    // The inner call must neither block on the connection's lock nor leave its own method in the
    // record.
    control().callbacks = testconn::kGetPropertyNested;
    const GWCONNECTION c = alloc("demo");
    ASSERT_EQ(GWConnectionConnect(c), 0u);
    EXPECT_EQ(property_int(c, 1), 1) << "IsConnected read from inside GWXGetProperty";
    EXPECT_EQ(control().callbackStatus, 0u);
    // A failure after the nested call still names the outer method.
    control().callbacks = 0;
    control().fail[GWXMETHOD_GETPROPERTY] = 12289;
    GWINT v = 0;
    EXPECT_EQ(GWConnectionGetPropertyInt(c, 1, &v), 12289u);
    EXPECT_EQ(last_message(),
              "Error: Requested functionality is not available,  Connector 'demo',  Method -GetProperty-");
    // Back to 0 after the outermost call, even a failed one; a leftover method would be named in
    // later messages.
    EXPECT_EQ(gw::connection_find(c)->currentMethod, 0u);
}

TEST_F(ConnectionTest, SingleThreadedAnswerMovesTheConnectionOntoTheSharedLock) {
    // This answer to a connect makes the runtime create one lock for the whole library and switch
    // the connection to it. The lock does not exist before the first such answer, and a connection
    // made earlier switches at its own connect.
    control().connectAnswer = GWX_SINGLETHREADED;
    const GWCONNECTION a = alloc("demo");
    const GWCONNECTION b = alloc("demo");
    gw::Connection *ca = gw::connection_find(a);
    ASSERT_NE(ca, nullptr);
    EXPECT_FALSE(ca->library->hasSharedLock);
    EXPECT_EQ(GWConnectionConnect(a), 0u) << "the answer counts as success";
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0u) << "and is not recorded";
    EXPECT_EQ(property_int(a, GWPROP_ISCONNECTED), 1);
    EXPECT_TRUE(ca->library->hasSharedLock);
    EXPECT_TRUE(ca->usesSharedLock);
    EXPECT_EQ(ca->lockInUse.load(), ca->library->sharedLock);
    gw::Connection *cb = gw::connection_find(b);
    EXPECT_FALSE(cb->usesSharedLock) << "only connections whose connect answered it";
    EXPECT_EQ(GWConnectionConnect(b), 0u);
    // Both connections now share one lock, so calls into the library through either of them
    // exclude each other.
    EXPECT_EQ(cb->lockInUse.load(), ca->lockInUse.load());
}

TEST_F(ConnectionTest, CopyCarriesNamePasswordAndCopyableProperties) {
    const GWCONNECTION c = alloc("demo");
    Stream server("db1"), scratch("keep out"), password("s3cret");
    GWINT retries = 3;
    ASSERT_EQ(GWConnectionSetPropertyStream(c, GWPROP_SERVER, server.get()), 0u);
    ASSERT_EQ(GWConnectionSetPropertyStream(c, 2, scratch.get()), 0u);  // flagged not to copy
    ASSERT_EQ(GWConnectionSetPropertyStream(c, GWPROP_PASSWORD, password.get()), 0u);
    ASSERT_EQ(GWConnectionSetPropertyInt(c, 1, &retries), 0u);
    // Takes the password as the connector received it, to compare with what the copy hands on.
    std::string protectedForm;
    for (const auto &call : control().calls_of(GWXMETHOD_SETPROPERTY))
        if (call.id == GWPROP_PASSWORD) protectedForm = call.value;
    // Six characters of password and 8 more bytes: the connector is given 14 bytes, not the plain
    // text.
    ASSERT_EQ(protectedForm.size(), 6u + 8u);
    // Drops the calls made for the source, so what is recorded from here on belongs to the copy.
    control().clear();

    GWCONNECTION copy = 0;
    ASSERT_EQ(GWConnectionCopy(&copy, c), 0u);
    EXPECT_EQ(copy, 2);
    const auto inits = control().calls_of(GWXMETHOD_INITIALIZE);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].arg, 0) << "a copy is never first";

    // Keyed by property, which makes the order of the copied properties irrelevant; each call must
    // name the copy's handle, not the source's.
    std::map<GWPROPID, testconn::Call> sets;
    for (const auto &call : control().calls_of(GWXMETHOD_SETPROPERTY)) {
        EXPECT_EQ(call.handle, copy);
        sets[call.id] = call;
    }
    EXPECT_EQ(sets.count(2), 0u);
    ASSERT_EQ(sets.count(GWPROP_SERVER), 1u);
    EXPECT_EQ(sets[GWPROP_SERVER].value, "db1");
    ASSERT_EQ(sets.count(1), 1u);
    EXPECT_EQ(sets[1].value, "3");
    ASSERT_EQ(sets.count(GWPROP_PASSWORD), 1u);
    EXPECT_EQ(sets[GWPROP_PASSWORD].value, protectedForm) << "handed on as it is held";
    // The binary type goes with the held form; passing it as text could have it protected a second
    // time.
    EXPECT_EQ(sets[GWPROP_PASSWORD].fieldType, GWTYPE_BINARY);

    EXPECT_EQ(property_text(copy, GWPROP_NAME), "demo");
    EXPECT_EQ(property_text(copy, GWPROP_SERVER), "db1");
    // The status is checked apart from the value, because a failed read would also give an empty
    // string.
    GWSTATUS rc = 0;
    property_text(copy, 2, &rc);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(property_text(copy, 2), "") << "not copied";
    EXPECT_EQ(property_text(copy, GWPROP_PROTECTEDPASSWORD), protectedForm);
}

TEST_F(ConnectionTest, FailedCopyFreesTheCopy) {
    const GWCONNECTION c = alloc("demo");
    Stream server("db1");
    ASSERT_EQ(GWConnectionSetPropertyStream(c, GWPROP_SERVER, server.get()), 0u);
    // Set after the source has its property, so the first failing call is the one that copies
    // Server.
    control().fail[GWXMETHOD_SETPROPERTY] = 12556;
    GWCONNECTION copy = 9;
    EXPECT_EQ(GWConnectionCopy(&copy, c), 12556u);
    EXPECT_EQ(copy, 0);
    // The copy had been given handle 2. The single Terminate below is for it, and the source stays
    // open.
    EXPECT_EQ(GWConnectionConnect(2), 12308u);
    EXPECT_EQ(control().calls_of(GWXMETHOD_TERMINATE).size(), 1u);
}

TEST_F(ConnectionTest, StatisticsReachTheSessionWhenAConnectionIsFreed) {
    const GWCONNECTION c = alloc("demo");
    ASSERT_EQ(GWConnectionConnect(c), 0u);
    ASSERT_EQ(GWConnectionDisconnect(c), 0u);
    ASSERT_EQ(GWConnectionConnect(c), 0u);
    // Property 1 is passed to the connector and counts as a call.
    property_int(c, 1);
    property_int(c, GWPROP_EVENTERROR);  // kept by the runtime: no call
    ASSERT_EQ(GWConnectionFree(c), 0u);
    // Read after the free, when the connection's own counters are gone: its counts must have been
    // added to the session's totals. The second disconnect is the one made by the free.
    EXPECT_EQ(state().callTotals[GWXMETHOD_INITIALIZE], 1u);
    EXPECT_EQ(state().callTotals[GWXMETHOD_CONNECT], 2u);
    EXPECT_EQ(state().callTotals[GWXMETHOD_DISCONNECT], 2u);
    EXPECT_EQ(state().callTotals[GWXMETHOD_GETPROPERTY], 1u);
    EXPECT_EQ(state().callTotals[GWXMETHOD_TERMINATE], 1u);
}

}  // namespace
