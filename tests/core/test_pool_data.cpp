// Data operations through pool handles: they run on the attached real
// connection, answer 12323 while the handle is not attached, and a dropped
// connection is re-established in place rather than handed back to the
// pool.
#include "core/pool_fixture.h"

using namespace gwtest;

namespace {

// Each call sits in the table behind one function signature, so the same three run twice: refused
// before the attach, and answered 0 after it.
TEST_F(PoolTest, DataOperationsRunOnTheAttachedConnection) {
    control().recording = true;
    const GWCONNECTION h = pool_handle("srv", "u");
    struct Case {
        const char *name;
        GWSTATUS (*run)(GWCONNECTION);
        int method;
    } cases[] = {
        {"select", [](GWCONNECTION c) { return GWConnectionSelect(c, 0, 1, 0, nullptr); },
         GWXMETHOD_SELECT},
        {"action", [](GWCONNECTION c) { return GWConnectionAction(c, GWACTION_COMMIT); },
         GWXMETHOD_ACTION},
        {"remove", [](GWCONNECTION c) { return GWConnectionRemove(c, 0, 1, 0, nullptr); },
         GWXMETHOD_REMOVE},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.run(h), 12323u) << k.name << ": not attached";
        EXPECT_EQ(k.run(-77), 12308u) << k.name << ": unknown";
    }
    EXPECT_TRUE(control().calls_of(GWXMETHOD_SELECT).empty());

    EXPECT_EQ(GWConnectionConnect(h), 0u);
    // The recorded connect carries the positive handle of the real connection, which the data
    // calls below must arrive on in place of the pool handle.
    const GWCONNECTION real = control().calls_of(GWXMETHOD_CONNECT).at(0).handle;
    EXPECT_GT(real, 0);
    for (const Case &k : cases) {
        EXPECT_EQ(k.run(h), 0u) << k.name;
        const std::vector<testconn::Call> calls = control().calls_of(k.method);
        // A count of one also shows that the refused calls before the attach did not reach the
        // back end.
        ASSERT_EQ(calls.size(), 1u) << k.name;
        EXPECT_EQ(calls[0].handle, real) << k.name;
    }
    EXPECT_EQ(GWConnectionDisconnect(h), 0u);
    EXPECT_EQ(cases[0].run(h), 12323u) << "detached again";
}

TEST_F(PoolTest, DroppedConnectionIsReestablishedInPlace) {
    const GWCONNECTION h = pool_handle("srv", "u");
    EXPECT_EQ(GWConnectionConnect(h), 0u);
    // Queues a single 12336 for the next select. The caller still gets 0, because the connection
    // is made again and the select repeated.
    control().answers[GWXMETHOD_SELECT].push_back(12336);
    EXPECT_EQ(GWConnectionSelect(h, 0, 1, 0, nullptr), 0u);
    EXPECT_EQ(control().connects, 2) << "reconnected";
    EXPECT_EQ(holding(), 1);
    EXPECT_EQ(property_int(h, GWPROP_ISCONNECTED), 1) << "still attached";
    EXPECT_EQ(GWConnectionDisconnect(h), 0u);
    EXPECT_EQ(control().disconnects, 1) << "the reconnection's disconnect only";

    // When the back end cannot be reached again, the connection is not
    // handed to the next user.
    EXPECT_EQ(GWConnectionConnect(h), 0u);
    EXPECT_EQ(control().connects, 2) << "reused";
    control().answers[GWXMETHOD_SELECT].push_back(12336);
    control().fail[GWXMETHOD_CONNECT] = 12325;
    // The caller sees the select's own 12336, not the 12325 with which the reconnect failed.
    EXPECT_EQ(GWConnectionSelect(h, 0, 1, 0, nullptr), 12336u);
    control().fail[GWXMETHOD_CONNECT] = 0;
    EXPECT_EQ(GWConnectionDisconnect(h), 0u);
    EXPECT_EQ(holding(), 0);
    const GWCONNECTION next = pool_handle("srv", "u");
    EXPECT_EQ(GWConnectionConnect(next), 0u);
    // Two connects were counted before the second drop; the refused reconnect and the one for this
    // handle bring the count to 4.
    EXPECT_EQ(control().connects, 4) << "a fresh connection";
    EXPECT_EQ(GWConnectionSelect(next, 0, 1, 0, nullptr), 0u);
}

}  // namespace
