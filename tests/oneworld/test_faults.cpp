// Fault injection (OW_STANDIN_FAULTS and the OWS_FAULT table), one test per
// point, and the trace lines tests rely on.
#include "ow_bsfn_fixture.h"

namespace {

using owtest::colref;
using owtest::set;
using owtest::StandIn;

// A point named without a count fails once, so the second sign-on succeeds and gives TearDown an
// environment to free.
TEST_F(StandIn, FaultSignOn) {
    setenv("OW_STANDIN_FAULTS", "signon", 1);
    EXPECT_EQ(JDB_InitEnvOvr(&env, "DV7333", "JDE", "JDE"), 0);
    EXPECT_EQ(JDB_InitEnvOvr(&env, "DV7333", "JDE", "JDE"), 1) << "count 1 by default";
}

// The count of 2 is shared by both ways of opening a user: one failure goes to each, and the third
// call succeeds.
TEST_F(StandIn, FaultInitUser) {
    setenv("OW_STANDIN_FAULTS", "inituser*2", 1);
    ASSERT_EQ(JDB_InitEnvOvr(&env, "DV7333", "JDE", "JDE"), 1);
    EXPECT_EQ(JDB_InitUser(env, &user, "x", 0), 0);
    EXPECT_EQ(JDEDBInitUser(env, &user), 0);
    EXPECT_EQ(JDB_InitUser(env, &user, "x", 0), 1);
}

// The name after = limits the fault to one object. Opening F0101 neither fails nor uses up the
// single failure.
TEST_F(StandIn, FaultOpenNamesItsObject) {
    sign_on();
    setenv("OW_STANDIN_FAULTS", "open=F9860", 1);
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenTable(user, "F0101", 0, nullptr, 0, nullptr, &r), 1);
    EXPECT_EQ(JDB_CloseTable(r), 1);
    EXPECT_EQ(JDB_OpenTable(user, "F9860", 0, nullptr, 0, nullptr, &r), 0);
    // r still held the closed F0101 handle, so this shows that a failed open clears it.
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(JDB_OpenTable(user, "F9860", 0, nullptr, 0, nullptr, &r), 1);
    EXPECT_EQ(JDB_CloseTable(r), 1);
}

// A count of -1 never runs out. The selection itself is well formed, so the failures in each round
// come from the fault alone.
TEST_F(StandIn, FaultSelectForEver) {
    sign_on();
    setenv("OW_STANDIN_FAULTS", "select=V4301JB*-1", 1);
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenView(user, "V4301JB", nullptr, &r), 1);
    char v[4] = "400";
    JDB_SELECT s{};
    s.item1 = colref("F4311", "NXTR");
    s.nCmp = JDEDB_CMP_EQ;
    s.lpValue = v;
    s.nValues = 1;
    JDB_SORT so{colref("F4311", "LNID"), 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(JDB_SetSelection(r, &s, 1, 0), 0);
        EXPECT_EQ(JDB_SetSequencing(r, &so, 1, 0), 0);
        // The count call reports failure as -1, because 0 would mean that no rows match.
        EXPECT_EQ(JDB_SelectKeyedGetCount(r, 0, nullptr, 0), -1);
        EXPECT_EQ(JDB_SelectKeyed(r, 0, nullptr, 0), 0);
    }
    EXPECT_EQ(JDB_CloseView(r), 1);
}

// The number after @ is how many calls pass before the fault strikes: the first fetch works, the
// second fails.
TEST_F(StandIn, FaultFetchMidSelection) {
    sign_on();
    setenv("OW_STANDIN_FAULTS", "fetch@1", 1);
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenTable(user, "F0101", 0, nullptr, 0, nullptr, &r), 1);
    ASSERT_EQ(JDB_SelectKeyed(r, 0, nullptr, 0), 1);
    EXPECT_EQ(JDB_Fetch(r, nullptr, 0), 1);
    EXPECT_EQ(JDB_Fetch(r, nullptr, 0), 0) << "a failure, not the end of the data";
    // Fetch answers 0 for a failure as well as at the end, so a further row is what proves the
    // selection was still open.
    EXPECT_EQ(JDB_Fetch(r, nullptr, 0), 1);
    EXPECT_EQ(JDB_CloseTable(r), 1);
    EXPECT_NE(trace_text().find("JDB_Fetch failed: injected fault fetch"), std::string::npos);
}

// Unlike the other points, this one outlasts its setting: once the connection is lost, removing
// the variable does not bring it back.
TEST_F(StandIn, FaultLostClosesTheEnvironment) {
    sign_on();
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenTable(user, "F0101", 0, nullptr, 0, nullptr, &r), 1);
    ASSERT_EQ(JDB_SelectKeyed(r, 0, nullptr, 0), 1);
    setenv("OW_STANDIN_FAULTS", "lost", 1);
    EXPECT_EQ(JDB_Fetch(r, nullptr, 0), 0);
    EXPECT_STREQ(OWSI_LastError(), "Connection to environment DV7333 lost.");
    unsetenv("OW_STANDIN_FAULTS");
    EXPECT_EQ(JDB_Fetch(r, nullptr, 0), 0) << "lost for good";
    JDB_HREQUEST r2 = nullptr;
    EXPECT_EQ(JDB_OpenTable(user, "F0101", 0, nullptr, 0, nullptr, &r2), 0);
    JDE_BFCALL *c = nullptr;
    JDE_BFENV *e = nullptr;
    EXPECT_EQ(jdeCreateBusinessFunctionParms(user, &c, &e), 0);
    // Needed for TearDown too, which expects every handle to be freed even after the loss.
    EXPECT_EQ(JDB_CloseTable(r), 1) << "closes and frees still succeed";
}

TEST_F(StandIn, FaultArmedThroughTheDatabaseBetweenCalls) {
    sign_on();
    JDB_HREQUEST r = nullptr;
    ASSERT_EQ(JDB_OpenTable(user, "F0010", 0, nullptr, 0, nullptr, &r), 1);
    EXPECT_EQ(JDB_SelectKeyedGetCount(r, 0, nullptr, 0), 2);
    // Arms the fault through a separate connection while the table is open. With SKIP 1 and COUNT
    // 1 the next three counts give 2, -1 and 2.
    sql("INSERT INTO OWS_FAULT(POINT, ARG, SKIP, COUNT) VALUES('select', 'F0010', 1, 1)");
    EXPECT_EQ(JDB_SelectKeyedGetCount(r, 0, nullptr, 0), 2) << "skipped";
    EXPECT_EQ(JDB_SelectKeyedGetCount(r, 0, nullptr, 0), -1);
    EXPECT_EQ(JDB_SelectKeyedGetCount(r, 0, nullptr, 0), 2);
    EXPECT_EQ(JDB_CloseTable(r), 1);
}

class BsfnFaults : public owtest::Bsfn {
protected:
    // A complete add that would succeed by itself, so a failure in these tests comes from the
    // injected fault.
    OW_AB_MBF entry(const char *name) {
        OW_AB_MBF a{};
        set(a, "OW_AB_MBF", "actionCode", "A");
        for (const char *f : {"flag1", "flag2", "flag3"}) set(a, "OW_AB_MBF", f, "1");
        set(a, "OW_AB_MBF", "AlphaName", name);
        set(a, "OW_AB_MBF", "SearchType", "C");
        return a;
    }
};

TEST_F(BsfnFaults, ErrorRecordsWithoutRunning) {
    // The number after the colon is how many error records to produce; the function itself is not
    // run.
    setenv("OW_STANDIN_FAULTS", "bsfn=AddressBookMasterMBF:3", 1);
    OW_AB_MBF a = entry("Faulted");
    EXPECT_EQ(run("AddressBookMasterMBF", a), ER_ERROR);
    EXPECT_EQ(records().size(), 3u);
    int32_t errors = 0, warnings = 0;
    EXPECT_EQ(jdeErrorGetCountEx(call, &errors, &warnings, benv), 3);
    EXPECT_EQ(sql1("SELECT count(*) FROM F0101 WHERE ALPH = 'Faulted'"), "0");
    std::string t = trace_text();
    EXPECT_NE(t.find("Injected error 3 of AddressBookMasterMBF"), std::string::npos);
}

TEST_F(BsfnFaults, WarningAndSilentFailure) {
    // A comma separates two faults, each bound to its own function.
    setenv("OW_STANDIN_FAULTS", "bsfnwarn=AddressBookMasterMBF,bsfnsilent=UpdateOrderAddress", 1);
    OW_AB_MBF a = entry("Warned");
    EXPECT_EQ(run("AddressBookMasterMBF", a), ER_WARNING);
    EXPECT_EQ(sql1("SELECT count(*) FROM F0101 WHERE ALPH = 'Warned'"), "1") << "a warning still writes";
    // Starting at 9 shows that a count of 0 was really written.
    int32_t errors = 9, warnings = 9;
    EXPECT_EQ(jdeErrorGetCountEx(call, &errors, &warnings, benv), 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(warnings, 1);
    // An empty structure would normally be refused with a record. The empty list shows that the
    // silent fault strikes before any validation.
    OW_ORDER_ADDRESS o{};
    EXPECT_EQ(run("UpdateOrderAddress", o), ER_ERROR);
    EXPECT_EQ(jdeErrorGetCountEx(call, &errors, &warnings, benv), 0) << "an empty list";
}

// The fault strikes after the writes, so both tables and the next number must all return to their
// old state.
TEST_F(BsfnFaults, CommitRollsBackEveryWrite) {
    setenv("OW_STANDIN_FAULTS", "commit=AddressBookMasterMBF", 1);
    OW_AB_MBF a = entry("Rolled");
    EXPECT_EQ(run("AddressBookMasterMBF", a), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"SQL:2:Commit failed"});
    EXPECT_EQ(sql1("SELECT count(*) FROM F0101 WHERE ALPH = 'Rolled'"), "0");
    EXPECT_EQ(sql1("SELECT count(*) FROM F0116 WHERE AN8 = 7001"), "0");
    EXPECT_EQ(sql1("SELECT NEXT FROM OWS_NEXTNUM WHERE KIND = 'AB'"), "7001");
    // The fault is used up, and the second try gets 7001, the number the failed call gave back.
    OW_AB_MBF again = entry("Rolled");
    EXPECT_EQ(run("AddressBookMasterMBF", again), ER_SUCCESS);
    EXPECT_EQ(sql1("SELECT AN8 FROM F0101 WHERE ALPH = 'Rolled'"), "7001");
}

TEST_F(BsfnFaults, CreateAndLost) {
    setenv("OW_STANDIN_FAULTS", "create", 1);
    // Not real blocks, only values other than null, so the checks below prove that the failed
    // create clears both.
    JDE_BFCALL *c = reinterpret_cast<JDE_BFCALL *>(0x1);
    JDE_BFENV *e = reinterpret_cast<JDE_BFENV *>(0x1);
    EXPECT_EQ(jdeCreateBusinessFunctionParms(user, &c, &e), 0);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(e, nullptr);
    // The fixture's own blocks date from SetUp. The error list still takes a record although the
    // connection is gone.
    setenv("OW_STANDIN_FAULTS", "lost", 1);
    OW_AB_MBF a = entry("Lost");
    EXPECT_EQ(run("AddressBookMasterMBF", a), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"PARM:2:Connection to environment DV7333 lost."});
}

}  // namespace
