// Data operations through the public interface, against the test
// connector: record windows and the other argument checks, the connected
// state, counters and record sums, recording of connector failures, the
// reconnection of a dropped connection and the data definition events.
#include <string>
#include <vector>

#include "common/codes.h"
#include "core/connector_fixture.h"

using namespace gwtest;

namespace {

// The order is significant: method_of() adds the value to GWXMETHOD_EXECUTE, so the enumerators
// must run in the same order as the connector's method numbers.
enum Op { kExecute, kSelect, kCall, kFetch, kInsert, kUpdate, kRemove, kAction, kCatalog, kCreate, kDrop };

// One operation with its arguments: `arg` is the action or object type,
// `list` the records, keys, parameters or definition list.
struct Request {
    // The one member a request must give. The defaults describe a call without a list on record 1,
    // since indexes start at 1.
    Op op;
    GWINT arg = 0;
    GWFIELDLIST list = 0;
    GWINT index = 1;
    GWINT count = 1;
};

// Turns an operation into its method number, for example kFetch, which is 3, into
// GWXMETHOD_EXECUTE + 3. The tests use it to choose the entry point that fails and to find its
// recorded calls.
int method_of(Op op) { return GWXMETHOD_EXECUTE + op; }

// Sends a request through the public call for its operation, so one table can cover them all.
// Action, Create and Drop have no out count and leave *out as it was.
GWSTATUS perform(GWCONNECTION c, const Request &r, GWINT *out = nullptr) {
    Stream statement("select 1");
    switch (r.op) {
    case kExecute: return GWConnectionExecute(c, statement.get(), r.list, out);
    case kSelect: return GWConnectionSelect(c, r.list, r.index, 0, out);
    case kCall: return GWConnectionCall(c, r.list, r.index, 0, out);
    case kFetch: return GWConnectionFetch(c, r.list, r.index, r.count, out);
    case kInsert: return GWConnectionInsert(c, r.list, r.index, r.count, out);
    case kUpdate: return GWConnectionUpdate(c, r.list, r.index, r.count, out);
    case kRemove: return GWConnectionRemove(c, r.list, r.index, r.count, out);
    case kAction: return GWConnectionAction(c, r.arg);
    case kCatalog: return GWConnectionCatalog(c, r.arg, r.list, out);
    case kCreate: return GWConnectionCreate(c, r.arg, r.list);
    case kDrop: return GWConnectionDrop(c, r.arg);
    }
    // Reached only with a value outside the enumeration, as each operation returns from its own
    // case.
    return 0;
}

// Every operation once, in a form that passes the argument checks given
// a list of at least one record.
std::vector<Request> every_operation(GWFIELDLIST list = 0) {
    // Insert and Update are the two that need a list. Called without one, they still suit the
    // tests on unknown handles and absent sessions, where the handle or session must be refused
    // before the list is looked at.
    return {{kExecute}, {kSelect}, {kCall}, {kFetch}, {kInsert, 0, list}, {kUpdate, 0, list},
            {kRemove}, {kAction, GWACTION_COMMIT}, {kCatalog, GWOBJECT_SERVER},
            {kCreate, GWOBJECT_SERVER}, {kDrop, GWOBJECT_SERVER}};
}

std::vector<int> methods(const std::vector<testconn::Call> &calls) {
    std::vector<int> out;
    for (const auto &c : calls) out.push_back(c.method);
    return out;
}

// Reads the last status without clearing it, so it can be called repeatedly. Events show up here
// as well as errors; GWActivityGetStatus gives the error alone.
GWSTATUS last_code() { return GWSessionGetStatus(nullptr, nullptr, nullptr); }

// Gives each test a connected "demo" connection and a list of 10 records. The calls made on the
// way are cleared, so a test sees only those it causes itself.
class DataOperationTest : public ConnectorTest {
protected:
    void SetUp() override {
        ConnectorTest::SetUp();
        control_ = &install("demo");
        c_ = alloc("demo");
        ASSERT_EQ(GWConnectionConnect(c_), 0u);
        // The record window cases are computed against these 10 records; changing the number
        // changes their expected results.
        ASSERT_EQ(GWFieldlistAlloc(&list_, 10, 0), 0u);
        ASSERT_EQ(GWFieldlistGetRecordCount(list_), 10);
        control_->clear();
    }
    void TearDown() override {
        // Freed while the session is still open, because the base TearDown ends it.
        GWFieldlistFree(list_);
        ConnectorTest::TearDown();
    }

    testconn::Control &control() { return *control_; }
    // The runtime's own record, for state the public interface does not show. The lookup is
    // dereferenced unchecked, so c_ must still be allocated.
    gw::Connection &record() { return *gw::connection_find(c_); }
    void set_text(GWPROPID id, const std::string &value) {
        Stream text(value);
        ASSERT_EQ(GWConnectionSetPropertyStream(c_, id, text.get()), 0u);
    }

    testconn::Control *control_ = nullptr;
    GWCONNECTION c_ = 0;
    GWFIELDLIST list_ = 0;
};

// With a list, a window must lie within its 10 records. Fetching 6 from index 5 ends at record 10
// and passes; 6 from index 6 would end at 11 and gives 12313. A count above 10 or an index of 0
// gives 12312. Fetch also takes a negative count and checks its size, so -6 from index 5 passes
// and -7 does not, while the writing operations refuse negative counts.
TEST_F(DataOperationTest, RecordWindowsAreCheckedBeforeTheConnector) {
    constexpr GWFIELDLIST kList = -1;  // stands for the fixture's list of 10 records
    struct Case {
        Request request;
        GWSTATUS expected;
        // Needed beside the status, since 0 has two meanings: the connector succeeded, or the
        // window was empty and no call was made. Insert tests for an empty window before it asks
        // for a list, so a count of 0 without one succeeds.
        bool reaches;
    } cases[] = {
        {{kFetch, 0, kList, 1, 0}, 0, false},
        {{kFetch, 0, kList, 6, 6}, 12313, false},
        {{kFetch, 0, kList, 1, 11}, 12312, false},
        {{kFetch, 0, kList, 5, 6}, 0, true},
        {{kFetch, 0, kList, 5, -6}, 0, true},
        {{kFetch, 0, kList, 5, -7}, 12313, false},
        {{kFetch, 0, kList, 0, 2}, 12312, false},
        {{kFetch, 0, kList, -1, 2}, 12313, false},  // a huge index does not wrap into range
        {{kFetch, 0, 0, 0, 0}, 0, true},            // without a list the connector decides
        {{kInsert, 0, 0, 1, 1}, 12307, false},
        {{kInsert, 0, 0, 2, 3}, 12307, false},
        {{kInsert, 0, 0, 2, 0}, 0, false},
        {{kInsert, 0, kList, 1, -1}, 12312, false},
        {{kInsert, 0, kList, 10, 1}, 0, true},
        {{kUpdate, 0, kList, 3, 9}, 12313, false},
        {{kUpdate, 0, kList, 0, 1}, 12312, false},
        {{kUpdate, 0, kList, 1, 10}, 0, true},
        {{kRemove, 0, 0, 0, 7}, 0, true},
        {{kRemove, 0, kList, 1, -2}, 12312, false},
        {{kRemove, 0, kList, 4, 0}, 0, false},
        {{kRemove, 0, kList, 2, 9}, 0, true},
        {{kSelect, 0, kList, 0}, 12312, false},
        {{kSelect, 0, kList, 11}, 12312, false},
        {{kSelect, 0, kList, 10}, 0, true},
        {{kSelect, 0, 0, 0}, 0, true},
        {{kCall, 0, kList, -1}, 12312, false},
        {{kCall, 0, kList, 3}, 0, true},
    };
    for (const Case &k : cases) {
        Request r = k.request;
        // The table is built with a marker, and the real list handle is put in for each case.
        if (r.list == kList) r.list = list_;
        const std::string label = "method " + std::to_string(method_of(r.op)) + " index " +
                                  std::to_string(r.index) + " count " + std::to_string(r.count);
        control().clear();
        // A value no case produces, which shows that the count is set to 0 even when a check
        // refuses the call.
        GWINT out = 99;
        EXPECT_EQ(perform(c_, r, &out), k.expected) << label;
        EXPECT_EQ(out, 0) << label << ": the out count is cleared";
        EXPECT_EQ(last_code(), 0u) << label << ": checks record nothing";
        const auto calls = control().calls_of(method_of(r.op));
        ASSERT_EQ(calls.size(), k.reaches ? 1u : 0u) << label;
        if (k.reaches) {
            EXPECT_EQ(calls[0].fieldlist, r.list) << label;
            EXPECT_EQ(calls[0].index, r.index) << label;
            // Select and Call take a single record and pass no count, so there is nothing to
            // compare for them.
            if (r.op != kSelect && r.op != kCall) {
                EXPECT_EQ(calls[0].count, r.count) << label;
            }
        }
    }
}

// Without a connection, the operations on data are refused with 12323, but Fetch is passed on.
// Catalog, Create and Drop depend on the object type: servers and databases can be handled
// unconnected, metadata and indexes cannot. Type 0 gives 12289 in either state, so the type is
// checked before the connection.
TEST_F(DataOperationTest, ConnectedStateAndObjectTypes) {
    ASSERT_EQ(GWConnectionDisconnect(c_), 0u);
    struct Case {
        Request request;
        GWSTATUS expected;
    } cases[] = {
        {{kExecute}, 12323},
        {{kSelect}, 12323},
        {{kCall}, 12323},
        {{kInsert, 0, list_}, 12323},
        {{kUpdate, 0, list_}, 12323},
        {{kRemove}, 12323},
        {{kAction, GWACTION_TRUNCATE}, 12323},
        {{kFetch, 0, list_, 1, 3}, 0},  // the connector answers for the state
        {{kCatalog, GWOBJECT_SERVER}, 0},
        {{kCatalog, GWOBJECT_DATABASE}, 0},
        {{kCatalog, GWOBJECT_METADATA}, 12323},
        {{kCreate, GWOBJECT_DATABASE}, 0},
        {{kCreate, GWOBJECT_METADATA, list_}, 12323},
        {{kCreate, 0}, 12289},
        {{kDrop, GWOBJECT_SERVER}, 0},
        {{kDrop, GWOBJECT_INDEX}, 12323},
        {{kDrop, 0}, 12289},
    };
    for (const Case &k : cases) {
        const Request &r = k.request;
        const std::string label = "method " + std::to_string(method_of(r.op)) + " sub-code " +
                                  std::to_string(r.arg);
        control().clear();
        GWSessionClearStatus();
        EXPECT_EQ(perform(c_, r), k.expected) << label;
        // A refused request must not reach the entry point at all; an accepted one reaches it
        // exactly once.
        EXPECT_EQ(control().calls_of(method_of(r.op)).size(), k.expected == 0 ? 1u : 0u) << label;
        if (k.expected == 0) {
            // The action or object type arrives as the call's argument, and as 0 for operations
            // that have none.
            EXPECT_EQ(control().calls_of(method_of(r.op))[0].arg, r.arg) << label;
        } else {
            EXPECT_EQ(last_code(), 0u) << label << ": checks record nothing";
        }
    }

    // Connected: a definition is what Create of metadata still needs.
    ASSERT_EQ(GWConnectionConnect(c_), 0u);
    control().clear();
    // The same request gave 12323 while unconnected even with a list; now the absent definition is
    // what stops it.
    EXPECT_EQ(GWConnectionCreate(c_, GWOBJECT_METADATA, 0), 12307u);
    EXPECT_EQ(GWConnectionCreate(c_, 0, list_), 12289u);
    EXPECT_TRUE(control().calls_of(GWXMETHOD_CREATE).empty());
    EXPECT_EQ(GWConnectionCreate(c_, GWOBJECT_PROCEDURE, list_), 0u);
    EXPECT_EQ(GWConnectionCreate(c_, GWOBJECT_SERVER, 0), 0u) << "no definition needed";
    EXPECT_EQ(control().calls_of(GWXMETHOD_CREATE).size(), 2u);
}

TEST_F(DataOperationTest, UnknownHandleAndMissingEntryPoints) {
    for (const Request &r : every_operation())
        EXPECT_EQ(perform(42, r), 12308u) << "method " << method_of(r.op);

    // This build connects but has none of the data entry points. The requests carry a valid list,
    // so they pass the argument checks and 12289 can only come from the lookup of the entry point.
    testconn::Control &minimal = install("mini", "ntestmin.gwx");
    const GWCONNECTION m = alloc("mini");
    ASSERT_EQ(GWConnectionConnect(m), 0u);
    for (const Request &r : every_operation(list_))
        EXPECT_EQ(perform(m, r), 12289u) << "method " << method_of(r.op);
    EXPECT_EQ(last_code(), 0u) << "nothing recorded";
    EXPECT_EQ(methods(minimal.snapshot()),
              (std::vector<int>{GWXMETHOD_IDENTIFY, GWXMETHOD_INITIALIZE, GWXMETHOD_CONNECT}));
}

// A plain TEST, because the fixture would open a session. The answer must be 12321 for any
// operation, before the handle or list is examined.
TEST(DataOperationWithoutSession, AnswersNoSession) {
    for (const Request &r : every_operation())
        EXPECT_EQ(perform(1, r), 12321u) << "method " << method_of(r.op);
}

TEST_F(DataOperationTest, ConnectorFailuresAreRecordedWithMethodAndSubCode) {
    struct Case {
        Request request;
        const char *method;
    } cases[] = {
        {{kSelect}, "Select"},
        {{kFetch, 0, list_, 2, 3}, "Fetch"},
        {{kAction, GWACTION_COMMIT}, "Action [Commit]"},
        {{kCatalog, GWOBJECT_METADATA}, "Catalog [Metadata]"},
        {{kDrop, GWOBJECT_INDEX}, "Drop [Index]"},
    };
    // The table holds each method once, so a call counter of 0 after the failure proves that this
    // failure was not counted.
    for (const Case &k : cases) {
        const int method = method_of(k.request.op);
        control().fail[method] = 12307;
        EXPECT_EQ(perform(c_, k.request), 12307u) << k.method;
        EXPECT_EQ(last_message(),
                  std::string("Error: Invalid fieldlist,  Connector 'demo',  Method -") + k.method +
                      "-");
        // A connector failure sets the error status as well as the message, unlike the refusals by
        // the runtime's own checks.
        EXPECT_EQ(GWActivityGetStatus(), 12307u);
        EXPECT_EQ(record().currentMethod, 0u) << k.method << ": method fields restored";
        EXPECT_EQ(record().methodSubCode, 0u) << k.method;
        EXPECT_EQ(record().calls[method], 0u) << k.method << ": failures count no call";
        // The set failure lasts until it is lifted, unlike an entry in answers, which serves a
        // single call.
        control().fail[method] = 0;
        GWSessionClearStatus();
    }
}

TEST_F(DataOperationTest, EndOfDataFromFetchIsNotRecorded) {
    // An earlier error is put in place first, so the test can tell "nothing recorded" from
    // "recorded and then cleared".
    ASSERT_EQ(GWSessionSetStatus(12307), 12307u);
    const std::string before = last_message();
    for (GWSTATUS code : {12290u, 12335u}) {
        // End of data is an ordinary outcome of a fetch loop. The caller gets the code, but the
        // earlier error, its message and the activity status must survive it.
        control().answers[GWXMETHOD_FETCH].push_back(code);
        EXPECT_EQ(GWConnectionFetch(c_, list_, 1, 5, nullptr), code);
        EXPECT_EQ(last_code(), 12307u) << code;
        EXPECT_EQ(last_message(), before) << code;
        EXPECT_EQ(GWActivityGetStatus(), 12307u) << code;
    }
    // The same codes from another operation are failures like any other.
    control().answers[GWXMETHOD_SELECT].push_back(12290);
    EXPECT_EQ(GWConnectionSelect(c_, 0, 1, 0, nullptr), 12290u);
    EXPECT_EQ(last_code(), 12290u);
}

TEST_F(DataOperationTest, CountsAndRecordSums) {
    control().reportCount[GWXMETHOD_SELECT] = 4;
    GWINT selected = 0;
    EXPECT_EQ(GWConnectionSelect(c_, 0, 1, 0, &selected), 0u);
    EXPECT_EQ(selected, 4);
    control().fail[GWXMETHOD_SELECT] = 12307;
    // The connector still reports 4 records while failing. The sum stays at 4 and does not become
    // 8, and the call is not counted.
    EXPECT_EQ(GWConnectionSelect(c_, 0, 1, 0, nullptr), 12307u);
    EXPECT_EQ(record().calls[GWXMETHOD_SELECT], 1u);
    EXPECT_EQ(record().records[GWXMETHOD_SELECT], 4) << "a failed select sums nothing";

    // Writes sum what they report whether or not they succeed.
    control().reportCount[GWXMETHOD_INSERT] = 3;
    EXPECT_EQ(GWConnectionInsert(c_, list_, 1, 3, nullptr), 0u);
    control().fail[GWXMETHOD_INSERT] = 12307;
    EXPECT_EQ(GWConnectionInsert(c_, list_, 1, 3, nullptr), 12307u);
    EXPECT_EQ(record().calls[GWXMETHOD_INSERT], 1u);
    // Both inserts report 3, so the sum is 6 although one failed: records may have been written
    // before the failure. The call counter still holds only the success.
    EXPECT_EQ(record().records[GWXMETHOD_INSERT], 6);

    // An unknown count (-1) sticks.
    for (GWINT reported : {10, -1, 5}) {
        control().reportCount[GWXMETHOD_FETCH] = reported;
        GWINT fetched = 0;
        EXPECT_EQ(GWConnectionFetch(c_, list_, 1, 10, &fetched), 0u);
        EXPECT_EQ(fetched, reported);
    }
    EXPECT_EQ(record().calls[GWXMETHOD_FETCH], 3u);
    // Plain addition of 10, -1 and 5 would give 14. One unknown count makes the total unknown, and
    // the later 5 does not bring it back.
    EXPECT_EQ(record().records[GWXMETHOD_FETCH], -1);

    EXPECT_EQ(GWConnectionAction(c_, GWACTION_RESET), 0u);
    EXPECT_EQ(record().calls[GWXMETHOD_ACTION], 1u);
}

// The operations marked true are repeated after a reconnection; for the others the client is given
// 12336 and nothing more is called. Catalog of metadata is among the repeated ones, while Fetch,
// Action, Create and Drop are not.
TEST_F(DataOperationTest, DroppedConnectionIsReestablishedOnce) {
    struct Case {
        Request request;
        bool reconnects;
    } cases[] = {
        {{kExecute}, true},
        {{kSelect}, true},
        {{kCall}, true},
        {{kInsert, 0, list_}, true},
        {{kUpdate, 0, list_}, true},
        {{kRemove}, true},
        {{kCatalog, GWOBJECT_METADATA}, true},
        {{kFetch}, false},
        {{kAction, GWACTION_COMMIT}, false},
        {{kCreate, GWOBJECT_PROCEDURE, list_}, false},
        {{kDrop, GWOBJECT_PROCEDURE}, false},
    };
    for (const Case &k : cases) {
        const int method = method_of(k.request.op);
        control().clear();
        // Queued for one call, so the repeated operation succeeds.
        control().answers[method].push_back(12336);
        if (k.reconnects) {
            EXPECT_EQ(perform(c_, k.request), 0u) << method;
            // The full sequence: the failing call, a disconnect, a connect, and the same call
            // again.
            EXPECT_EQ(methods(control().snapshot()),
                      (std::vector<int>{method, GWXMETHOD_DISCONNECT, GWXMETHOD_CONNECT, method}));
            EXPECT_EQ(control().calls_of(GWXMETHOD_DISCONNECT)[0].arg, 12336)
                << method << ": the disconnect learns why";
            EXPECT_EQ(last_code(), 0u) << method << ": a clean status";
            EXPECT_EQ(GWActivityGetStatus(), 0u) << method;
            // The mark stays set after a successful reconnection. The cases that follow therefore
            // start with it set and still must not reconnect.
            EXPECT_EQ(record().reconnectPending, 1) << method;
        } else {
            EXPECT_EQ(perform(c_, k.request), 12336u) << method;
            EXPECT_EQ(methods(control().snapshot()), std::vector<int>{method});
            EXPECT_EQ(last_code(), 12336u) << method;
        }
        EXPECT_EQ(record().connected, 1) << method;
        // The cases that do not reconnect leave 12336 recorded, which would spoil the status
        // checks of the next round.
        GWSessionClearStatus();
    }
}

TEST_F(DataOperationTest, FailedReconnectionAndExplicitDisconnect) {
    control().answers[GWXMETHOD_SELECT].push_back(12336);
    control().fail[GWXMETHOD_CONNECT] = 12307;
    // The client is told about the drop, 12336, and not about the 12307 that made the new connect
    // fail. The message names no method.
    EXPECT_EQ(GWConnectionSelect(c_, 0, 1, 0, nullptr), 12336u);
    EXPECT_EQ(last_message(), "Error: This connection has been dropped,  Connector 'demo'");
    EXPECT_EQ(methods(control().snapshot()),
              (std::vector<int>{GWXMETHOD_SELECT, GWXMETHOD_DISCONNECT, GWXMETHOD_CONNECT}));
    EXPECT_EQ(record().connected, 0);
    // Unconnected but still marked: this pair is what lets a later operation try the connect
    // again.
    EXPECT_EQ(record().reconnectPending, 1);

    // Still marked: the next operation meets 12323 and tries again.
    control().clear();
    control().fail[GWXMETHOD_CONNECT] = 0;
    EXPECT_EQ(GWConnectionSelect(c_, 0, 1, 0, nullptr), 0u);
    // No disconnect this time, as the connection was already down, and Select is called once
    // because the unconnected state was noticed before the connector was reached.
    EXPECT_EQ(methods(control().snapshot()), (std::vector<int>{GWXMETHOD_CONNECT, GWXMETHOD_SELECT}));
    EXPECT_EQ(last_code(), 0u);

    // A disconnect of the client's own clears the mark, connected or not.
    for (int round = 0; round < 2; ++round) {
        // In the first round this really disconnects. In the second the connection is already down
        // and no entry point is needed, yet the mark must be cleared all the same, or the select
        // would reconnect against the client's wish.
        ASSERT_EQ(GWConnectionDisconnect(c_), 0u);
        EXPECT_EQ(record().reconnectPending, 0);
        control().clear();
        EXPECT_EQ(GWConnectionSelect(c_, 0, 1, 0, nullptr), 12323u) << round;
        EXPECT_TRUE(control().snapshot().empty()) << round << ": no reconnection";
        record().reconnectPending = 1;  // as a failed reconnection leaves it
    }
}

TEST_F(DataOperationTest, DataDefinitionEvents) {
    // The events take the object's name from the property that matches the object type, Server or
    // Metadata, so both need a value.
    set_text(GWPROP_SERVER, "hub");
    set_text(GWPROP_METADATA, "ORDERS");
    // An error recorded beforehand, to show that events replace the last message but not the error
    // status.
    ASSERT_EQ(GWSessionSetStatus(12307), 12307u);
    struct Case {
        Request request;
        // The low part is the catalog number of the text: 0x664 is 1636, the "Created" message,
        // 0x665 is 1637 and 0x666 is 1638. The high bit sets these apart from errors.
        GWSTATUS event;
        const char *text;
    } cases[] = {
        {{kAction, GWACTION_TRUNCATE}, 0x10000666,
         "Removed all records from metadata 'ORDERS',  Connector 'demo',  Method -Action [Truncate]-"},
        {{kCreate, GWOBJECT_METADATA, list_}, 0x10000664,
         "Created Metadata 'ORDERS',  Connector 'demo',  Method -Create [Metadata]-"},
        {{kDrop, GWOBJECT_SERVER}, 0x10000665,
         "Dropped Server 'hub',  Connector 'demo',  Method -Drop [Server]-"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(perform(c_, k.request), 0u) << k.text;
        EXPECT_EQ(last_code(), k.event) << k.text;
        EXPECT_EQ(last_message(), k.text);
        EXPECT_EQ(GWActivityGetStatus(), 12307u) << "events leave the error status alone";
    }

    // No event for other actions and object types.
    for (const Request &r : std::vector<Request>{{kAction, GWACTION_COMMIT},
                                                 {kCreate, GWOBJECT_PROCEDURE, list_},
                                                 {kDrop, GWOBJECT_FIELD}}) {
        GWSessionClearStatus();
        EXPECT_EQ(perform(c_, r), 0u) << method_of(r.op);
        EXPECT_EQ(last_code(), 0u) << method_of(r.op);
    }
    // Nor when the connector has no such property (no Database here); the
    // successful call leaves no failed read behind either.
    GWSessionClearStatus();
    // The event would need the Database property. Reading it fails, and that failure must stay out
    // of both the last status and the activity status, since the create itself succeeded.
    EXPECT_EQ(GWConnectionCreate(c_, GWOBJECT_DATABASE, 0), 0u);
    EXPECT_EQ(control().calls_of(GWXMETHOD_CREATE).back().arg, GWOBJECT_DATABASE);
    EXPECT_EQ(last_code(), 0u);
    EXPECT_EQ(GWActivityGetStatus(), 0u);
}

TEST_F(DataOperationTest, MetaconnectorsSumNoRecordsAndReportNoEvents) {
    testconn::Control &meta = install("meta");
    // Has to be set before alloc(): installing only loads the library, and the runtime asks it for
    // its kind when the first connection is made.
    meta.kind = GWXKIND_METACONNECTOR;
    const GWCONNECTION m = alloc("meta");
    ASSERT_EQ(GWConnectionConnect(m), 0u);
    meta.reportCount[GWXMETHOD_SELECT] = 5;
    GWINT selected = 0;
    EXPECT_EQ(GWConnectionSelect(m, 0, 1, 0, &selected), 0u);
    EXPECT_EQ(selected, 5);
    EXPECT_EQ(gw::connection_find(m)->calls[GWXMETHOD_SELECT], 1u);
    // The caller receives the 5 and the call is counted, but the records are left out of the sum.
    EXPECT_EQ(gw::connection_find(m)->records[GWXMETHOD_SELECT], 0);
    // A truncate would read Metadata, which this metaconnector does not
    // have (its failure would be recorded); nothing is read or recorded.
    EXPECT_EQ(GWConnectionAction(m, GWACTION_TRUNCATE), 0u);
    EXPECT_EQ(last_code(), 0u);
    // No property read at all, so the event is skipped before its name is looked up, not dropped
    // after a failed read.
    EXPECT_TRUE(meta.calls_of(GWXMETHOD_GETPROPERTY).empty());
}

}  // namespace
