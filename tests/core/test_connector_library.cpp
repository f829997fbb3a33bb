// Loading connector libraries: once per session, identify checks, kinds,
// interface versions, connector codes, listing and lookup.
#include <set>

#include "common/codes.h"
#include "core/connection_entry.h"
#include "core/connector_fixture.h"

using namespace gwtest;

namespace {

// Follows a connector library through a session: it is loaded and identified at first use, gets a
// base code from which its connections are numbered, and is then shared by allocs, lookups and
// listings. Tests install connectors under names of their own and adjust the Control before that
// first use, because the identify result is kept. Statuses and outs seen by the client are checked
// together with the calls the connector recorded. The last two tests go below the client calls to
// gw::connection_invoke, to show how a missing entry and a failing one are answered.
class ConnectorLibraryTest : public ConnectorTest {};

// Entries are numbered from 1 up to and including the count.
std::vector<std::string> text_list(GWSTREAM *list) {
    std::vector<std::string> out;
    const uint32_t n = GWTextListGetCount(list);
    for (uint32_t i = 1; i <= n; ++i) {
        Stream entry;
        char *buffer = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(GWTextListFetch(list, i, GWSTREAMFMT_VMBCS, entry.get(), &buffer, &length), 0u);
        // A null buffer becomes an empty string, since std::string must not be built from a null
        // pointer. The copy is made while entry still lives, so the result does not depend on it.
        out.emplace_back(buffer ? buffer : "", length);
    }
    return out;
}

// Ranges are counted apart from single values and are left out of the result.
std::vector<double> number_list(GWSTREAM *list) {
    uint32_t values = 0, ranges = 0;
    GWNumberListGetCount(list, &values, &ranges);
    std::vector<double> out;
    for (uint32_t i = 1; i <= values; ++i) {
        GWFLOAT v = 0;
        EXPECT_EQ(GWNumberListGetValue(list, i, &v), 0u);
        out.push_back(v);
    }
    return out;
}

// A connection's code is its library's base code plus its number within that library: 0x10000 + 2
// = 0x10002 for the second on alpha. The count starts again for beta, whose first connection gets
// 0x20001.
TEST_F(ConnectorLibraryTest, TwoConnectionsLoadTheLibraryOnceWithConsecutiveCodes) {
    testconn::Control &control = install("alpha");
    const GWCONNECTION first = alloc("alpha");
    const GWCONNECTION second = alloc("ALPHA");  // names compare without regard to case
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(control.calls_of(GWXMETHOD_IDENTIFY).size(), 1u);
    const auto inits = control.calls_of(GWXMETHOD_INITIALIZE);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].arg, 1) << "first connection of the library";
    EXPECT_EQ(inits[1].arg, 0) << "another connection is open";
    EXPECT_EQ(inits[0].handle, first);
    EXPECT_EQ(inits[1].handle, second);

    EXPECT_EQ(property_int(first, GWPROP_CONNECTORCODE), 0x10000);
    EXPECT_EQ(property_int(first, GWPROP_CONNECTIONCODE), 0x10001);
    EXPECT_EQ(property_int(second, GWPROP_CONNECTORCODE), 0x10000);
    EXPECT_EQ(property_int(second, GWPROP_CONNECTIONCODE), 0x10002);

    // A second library gets the next base code.
    install("beta");
    const GWCONNECTION other = alloc("beta");
    EXPECT_EQ(property_int(other, GWPROP_CONNECTORCODE), 0x20000);
    EXPECT_EQ(property_int(other, GWPROP_CONNECTIONCODE), 0x20001);
    // The library keeps its name as the client first gave it.
    EXPECT_EQ(property_text(second, GWPROP_LIBRARY), "alpha");
}

TEST_F(ConnectorLibraryTest, FirstAndLastFollowTheOpenConnections) {
    testconn::Control &control = install("alpha");
    const GWCONNECTION a = alloc("alpha");
    const GWCONNECTION b = alloc("alpha");
    // The order of the two frees decides the Terminate arguments below: b is still open when a
    // goes, so 0 comes first and then 1.
    EXPECT_EQ(GWConnectionFree(a), 0u);
    EXPECT_EQ(GWConnectionFree(b), 0u);
    alloc("alpha");  // the library is open again with no other connection
    const auto terms = control.calls_of(GWXMETHOD_TERMINATE);
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].arg, 0);
    EXPECT_EQ(terms[1].arg, 1) << "the last open connection";
    const auto inits = control.calls_of(GWXMETHOD_INITIALIZE);
    ASSERT_EQ(inits.size(), 3u);
    // The third Initialize counts as a first connection again, because none was open when it ran.
    EXPECT_EQ(inits[2].arg, 1);
    // The library stays identified even while no connection is open on it, so reopening does not
    // ask again.
    EXPECT_EQ(control.calls_of(GWXMETHOD_IDENTIFY).size(), 1u);
}

TEST_F(ConnectorLibraryTest, KindDecidesConnectorOrMetaconnector) {
    install("meta").kind = GWXKIND_METACONNECTOR;
    Stream name("meta");
    // Starts at 77 to show that a refused lookup writes 0.
    GWINT code = 77;
    EXPECT_EQ(GWSessionLookupConnector(name.get(), &code, nullptr, nullptr), 12560u);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(GWSessionLookupMetaconnector(name.get(), &code, nullptr, nullptr), 0u);
    // The refused lookup before this one used up no code: the library still has the session's
    // first base code.
    EXPECT_EQ(code, 0x10000);
    // Once loaded as a metaconnector it stays one: no second identify.
    EXPECT_EQ(GWSessionLookupConnector(name.get(), &code, nullptr, nullptr), 12560u);
    // A connection may be of either kind.
    const GWCONNECTION c = alloc("meta");
    EXPECT_GT(c, 0);

    // An activity is neither of the two kinds, so both lookups refuse it.
    install("other").kind = GWXKIND_ACTIVITY;
    Stream other("other");
    EXPECT_EQ(GWSessionLookupConnector(other.get(), &code, nullptr, nullptr), 12560u);
    EXPECT_EQ(GWSessionLookupMetaconnector(other.get(), &code, nullptr, nullptr), 12560u);
}

// Accepted are the values from 0x03000000 to 0x03FFFFFF tried here, and 0x00030000 exactly. Their
// neighbours 0x02FFFFFF, 0x04000000 and 0x00030001 are refused.
TEST_F(ConnectorLibraryTest, InterfaceVersionsInsideAndOutsideTheAcceptedRange) {
    struct Case {
        uint32_t version;
        GWSTATUS expected;
    };
    const Case cases[] = {
        {0x03000000, 0},     {0x03010003, 0},     {0x03FFFFFF, 0},     {0x00030000, 0},
        {0x02000000, 12322}, {0x02FFFFFF, 12322}, {0x04000000, 12322}, {0x00030001, 12322},
        {0, 12322},
    };
    int i = 0;
    for (const Case &c : cases) {
        // A new name for each case, v0 to v8, forces a new load; under one shared name an accepted
        // library would be kept and its version not asked again.
        const std::string connector = "v" + std::to_string(i++);
        install(connector).version = c.version;
        Stream name(connector);
        GWINT code = -1;
        EXPECT_EQ(GWSessionLookupConnector(name.get(), &code, nullptr, nullptr), c.expected)
            << std::hex << c.version;
        // The code is nonzero exactly when the version is accepted. As it starts at -1, a refusal
        // has to write 0 to pass.
        EXPECT_EQ(code != 0, c.expected == 0);
    }
    // A refused library is not kept: the client sees the same answer again.
    Stream name("v4");
    GWCONNECTION handle = 9;
    EXPECT_EQ(GWConnectionAlloc(&handle, name.get(), 0), 12322u);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(last_message(), "Error: Incorrect connector version");
}

// 12559 stands for a library that cannot be loaded and 12560 for one that loads but is not a valid
// connector. A name with a path in it gets 12559, and the message repeats the name as given.
TEST_F(ConnectorLibraryTest, LoadFailuresNameTheLibrary) {
    struct Case {
        std::string name;
        std::string build;  // empty: nothing installed
        GWSTATUS expected;
        std::string message;
    };
    const Case cases[] = {
        {"nosuch", "", 12559, "Error: Cannot load Connector GWX Library 'nosuch'"},
        {"broken", "ntestbroken.gwx", 12560, "Error: Invalid Connector GWX Library 'broken'"},
        {"../tmp/x", "", 12559, "Error: Cannot load Connector GWX Library '../tmp/x'"},
    };
    for (const Case &c : cases) {
        if (!c.build.empty()) install(c.name, c.build);
        GWSessionClearStatus();
        Stream name(c.name);
        GWCONNECTION handle = 5;
        EXPECT_EQ(GWConnectionAlloc(&handle, name.get(), 0), c.expected) << c.name;
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(last_message(), c.message);
        // Lookups answer the same code without recording it.
        GWSessionClearStatus();
        // The clear just above is needed because the alloc recorded its own failure, which the
        // status check below would otherwise see.
        EXPECT_EQ(GWSessionLookupConnector(name.get(), nullptr, nullptr, nullptr), c.expected);
        EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0u);
    }
    // A null name gets the same answer as a library that is not there.
    EXPECT_EQ(GWSessionLookupConnector(nullptr, nullptr, nullptr, nullptr), 12559u);
}

TEST_F(ConnectorLibraryTest, IdentifyFailureIsAnswered) {
    install("sulky").identifyAnswer = 12289;
    Stream name("sulky");
    // The connector's own code is passed on unchanged and not replaced by 12560.
    EXPECT_EQ(GWSessionLookupConnector(name.get(), nullptr, nullptr, nullptr), 12289u);
}

TEST_F(ConnectorLibraryTest, LookupPublishesCodeNumbersAndElevenLabels) {
    install("alpha");
    Stream name("alpha");
    GWINT code = 0;
    Stream numbers, labels;
    ASSERT_EQ(GWSessionLookupConnector(name.get(), &code, numbers.get(), labels.get()), 0u);
    EXPECT_EQ(code, 0x10000);
    EXPECT_EQ(numbers.get()->format, GWSTREAMFMT_NUMBERLIST);
    // The identify flags come first, 0x20 or 32, followed by the four identify numbers.
    EXPECT_EQ(number_list(numbers.get()), (std::vector<double>{0x20, 11, 22, 33, 44}));
    EXPECT_EQ(labels.get()->format, GWSTREAMFMT_TEXTLIST);
    // Label 12 is beyond the eleven listed.
    const std::vector<std::string> expected = {"Test connector", "TST", "Tests", "", "", "", "",
                                               "", "", "", ""};
    EXPECT_EQ(text_list(labels.get()), expected);

    // On failure every out is emptied.
    Stream missing("missing");
    code = 5;
    // The streams still hold the lists of the successful lookup above, so a length of 0 shows that
    // the failure emptied them.
    EXPECT_EQ(GWSessionLookupConnector(missing.get(), &code, numbers.get(), labels.get()), 12559u);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(numbers.get()->length, 0u);
    EXPECT_EQ(labels.get()->length, 0u);
}

// The broken build, the plain text file and n.gwx are passed over without ending the walk, while a
// connector with just the required entries is listed.
TEST_F(ConnectorLibraryTest, ListingWalksTheInstallDirectoryByKind) {
    install("alpha");
    install("beta");
    install("meta").kind = GWXKIND_METACONNECTOR;
    install("min", "ntestmin.gwx");
    install("broken", "ntestbroken.gwx");
    install_dir().write("nbogus.gwx", "not a shared object");
    install_dir().write("n.gwx", "");

    // Takes the list function as a parameter so that all three share one walk. A multiset leaves
    // the order open but still shows a name that is listed twice.
    auto list = [](auto fn, int firstDirection) {
        std::multiset<std::string> names;
        Stream name;
        GWINT code = 0;
        GWSTATUS rc = fn(firstDirection, name.get(), &code, nullptr, nullptr);
        while (rc == 0) {
            EXPECT_NE(code, 0);
            // A listing gives base codes, whose low 16 bits are 0: 0x10000 passes, while a
            // connection's code such as 0x10001 would not.
            EXPECT_EQ(code & 0xFFFF, 0);
            names.insert(name.str());
            rc = fn(GWLIST_NEXT, name.get(), &code, nullptr, nullptr);
        }
        EXPECT_EQ(rc, 12290u);
        EXPECT_EQ(name.get()->length, 0u);
        EXPECT_EQ(code, 0);
        return names;
    };
    const std::multiset<std::string> connectors = {"alpha", "beta", "min"};
    EXPECT_EQ(list(GWSessionListConnector, GWLIST_FIRST), connectors);
    EXPECT_EQ(list(GWSessionListMetaconnector, GWLIST_FIRST), std::multiset<std::string>{"meta"});
    // Next without an open listing starts one; after the end it starts again.
    EXPECT_EQ(list(GWActivityListConnector, GWLIST_NEXT), connectors);
    EXPECT_EQ(list(GWActivityListConnector, GWLIST_NEXT), connectors);

    Stream name;
    EXPECT_EQ(GWSessionListConnector(GWLIST_FIRST, name.get(), nullptr, nullptr, nullptr), 0u);
    // A direction other than first or next is refused even while a listing is open.
    EXPECT_EQ(GWSessionListConnector(3, name.get(), nullptr, nullptr, nullptr), 12292u);
    EXPECT_EQ(GWSessionListConnector(0, name.get(), nullptr, nullptr, nullptr), 12292u);
}

// Listing, alloc and lookup all need the library. A single Identify shows that the later two use
// the one the listing loaded.
TEST_F(ConnectorLibraryTest, ListedLibrariesStayLoadedForTheSession) {
    testconn::Control &control = install("alpha");
    Stream name;
    ASSERT_EQ(GWSessionListConnector(GWLIST_FIRST, name.get(), nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(name.str(), "alpha");
    alloc("alpha");
    Stream lookup("alpha");
    EXPECT_EQ(GWSessionLookupConnector(lookup.get(), nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(control.calls_of(GWXMETHOD_IDENTIFY).size(), 1u);
}

TEST_F(ConnectorLibraryTest, WithoutSessionListingAndLookupAnswer12321) {
    session_.reset();
    // Nothing is installed under this name, yet the answer is 12321 and not 12559: the session is
    // checked before the library is looked for.
    Stream name("alpha");
    EXPECT_EQ(GWSessionListConnector(GWLIST_FIRST, name.get(), nullptr, nullptr, nullptr), 12321u);
    EXPECT_EQ(GWSessionLookupMetaconnector(name.get(), nullptr, nullptr, nullptr), 12321u);
    GWCONNECTION handle = 3;
    EXPECT_EQ(GWConnectionAlloc(&handle, name.get(), 0), 12321u);
    EXPECT_EQ(handle, 0);
}

TEST_F(ConnectorLibraryTest, RequiredEntriesAloneConnectAndRefuseEveryDataOperation) {
    testconn::Control &control = install("min", "ntestmin.gwx");
    const GWCONNECTION c = alloc("min");
    EXPECT_EQ(GWConnectionConnect(c), 0u);
    EXPECT_EQ(GWConnectionDisconnect(c), 0u);
    // Relies on the method numbers from Execute to Drop being consecutive.
    for (uint32_t method = GWXMETHOD_EXECUTE; method <= GWXMETHOD_DROP; ++method) {
        bool called = false;
        // The entry type does not matter here, so void * will do: with no entry to hand over, the
        // callback is not run.
        const GWSTATUS rc = gw::connection_invoke<void *>(c, method, 0, [&](gw::Connection *, void *) {
            called = true;
            return GWSTATUS{0};
        });
        EXPECT_EQ(rc, 12289u) << method;
        EXPECT_FALSE(called) << method;
    }
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0u) << "nothing recorded";
    // Connect and Disconnect ran once each, before the loop; the refused methods added no call to
    // either.
    EXPECT_EQ(control.calls_of(GWXMETHOD_CONNECT).size(), 1u);
    EXPECT_EQ(control.calls_of(GWXMETHOD_DISCONNECT).size(), 1u);
}

TEST_F(ConnectorLibraryTest, OptionalEntriesRunUnderTheMethodAndItsSubCode) {
    testconn::Control &control = install("alpha");
    const GWCONNECTION c = alloc("alpha");
    // The connector's 12307 becomes the answer and is recorded with the method's name, unlike a
    // missing entry, which answers 12289 and records nothing.
    control.fail[GWXMETHOD_CATALOG] = 12307;
    // The 3 given here is the sub-code that shows up as [Metadata] in the message. The callback
    // passes 3 to the entry separately, and that is the one the connector records.
    const GWSTATUS rc = gw::connection_invoke<GWXCATALOGPROC>(
        c, GWXMETHOD_CATALOG, 3, [](gw::Connection *connection, GWXCATALOGPROC catalog) {
            // The current method is already set when the callback runs, so a failure inside the
            // entry can be reported under the right name.
            EXPECT_EQ(connection->currentMethod, uint32_t{GWXMETHOD_CATALOG});
            GWINT count = 0;
            return catalog(connection->context, 3, 0, &count);
        });
    EXPECT_EQ(rc, 12307u);
    EXPECT_EQ(last_message(), "Error: Invalid fieldlist,  Connector 'alpha',  Method -Catalog [Metadata]-");
    ASSERT_EQ(control.calls_of(GWXMETHOD_CATALOG).size(), 1u);
    EXPECT_EQ(control.calls_of(GWXMETHOD_CATALOG)[0].arg, 3);
    EXPECT_EQ(gw::connection_find(c)->currentMethod, 0u) << "restored after the call";
}

}  // namespace
