// Connection properties: the runtime's own, read-only ids, the protected
// password, CharacterSet, listing and lookup, typed forms, and the
// sub-connection of a metaconnector.
#include <algorithm>
#include <cstring>

#include "common/codes.h"
#include "core/connector_fixture.h"
#include "core/password.h"

using namespace gwtest;

namespace {

// Sets, reads, lists and looks up connection properties through the client calls, against a test
// connector whose Control records the calls made to it and can be told to fail a method. Tests
// therefore compare two sides: the status, value or message the client gets, and the calls the
// connector saw. The first fixture installs "demo" and opens one connection on it before a test
// starts. The metaconnector tests open their own connections, because the kind has to be chosen
// beforehand. Checks that no call reached the connector cover the whole test up to that point, so
// their place among the steps matters.
class PropertyTest : public ConnectorTest {
protected:
    // The base SetUp runs first, and install comes before alloc, since a library name with nothing
    // installed behind it cannot be loaded.
    void SetUp() override {
        ConnectorTest::SetUp();
        control_ = &install("demo");
        c_ = alloc("demo");
    }
    testconn::Control &control() { return *control_; }
    // Copies the recorded SetProperty calls for one property, in the order they were made, so
    // back() is the latest one. The result is a snapshot: a set made afterwards needs a new call
    // to sets_of to be seen.
    std::vector<testconn::Call> sets_of(GWPROPID id) {
        std::vector<testconn::Call> out;
        for (const auto &call : control().calls_of(GWXMETHOD_SETPROPERTY))
            if (call.id == id) out.push_back(call);
        return out;
    }
    testconn::Control *control_ = nullptr;
    GWCONNECTION c_ = 0;
};

// Gives one bad argument at a time and keeps the others valid, so that each code belongs to a
// single check: 12308 for an unknown handle, 12555 for property 0 and 12809 for field 0. Get and
// set agree on all three.
TEST_F(PropertyTest, ArgumentChecks) {
    GWFIELD field = 0;
    ASSERT_EQ(GWFieldAlloc(&field, GWTYPE_TEXT, 1), 0u);
    EXPECT_EQ(GWConnectionGetProperty(42, GWPROP_SERVER, field), 12308u);
    EXPECT_EQ(GWConnectionGetProperty(c_, 0, field), 12555u);
    EXPECT_EQ(GWConnectionGetProperty(c_, GWPROP_SERVER, 0), 12809u);
    EXPECT_EQ(GWConnectionSetProperty(42, GWPROP_SERVER, field), 12308u);
    EXPECT_EQ(GWConnectionSetProperty(c_, 0, field), 12555u);
    EXPECT_EQ(GWConnectionSetProperty(c_, GWPROP_SERVER, 0), 12809u);
    // The refusals above are returned to the caller without being recorded in the session status.
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0u);
    GWFieldFree(field);
}

// These reads are answered without a GetProperty call. The connection code 65537 is 0x10001: the
// base code 0x10000 of the session's first library, plus 1 for its first connection.
TEST_F(PropertyTest, RuntimePropertiesAnswerFromTheConnectionAndLibrary) {
    EXPECT_EQ(property_text(c_, GWPROP_LIBRARY), "demo");
    EXPECT_EQ(property_text(c_, GWPROP_NAME), "demo");
    EXPECT_EQ(property_int(c_, GWPROP_GWXVERSION), 0x00010002);
    EXPECT_EQ(property_int(c_, GWPROP_IDENTIFYFLAGS), 0x20);
    // Expects 11, 22, 33 and 44 for the numbers 1 to 4.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(property_int(c_, GWPROP_IDENTIFYNUMBER(n)), 11 * n);
    EXPECT_EQ(property_text(c_, GWPROP_LABEL(1)), "Test connector");
    EXPECT_EQ(property_text(c_, GWPROP_LABEL(3)), "Tests");
    EXPECT_EQ(property_text(c_, GWPROP_LABEL(4)), "");
    EXPECT_EQ(property_text(c_, GWPROP_LABEL(12)), "Twelfth") << "labels up to 13 are readable";
    // Integers read as text too.
    EXPECT_EQ(property_text(c_, GWPROP_CONNECTIONCODE), "65537");
    EXPECT_TRUE(control().calls_of(GWXMETHOD_GETPROPERTY).empty()) << "the connector is not asked";
}

// The message uses the property's name where the runtime has one and the id in hex otherwise, as
// with 0x30010.
TEST_F(PropertyTest, UnknownRuntimePropertiesAnswer12555NamingTheProperty) {
    struct Case {
        GWPROPID id;
        std::string message;
    };
    const Case cases[] = {
        {GWPROP_CONNECTOR, "Error: Invalid property 'Connector'"},
        {GWPROP_ISPOOLED, "Error: Invalid property 'IsPooled'"},
        {0x30010, "Error: Invalid property '0x30010'"},
        {GWPROP_CONNECTORNAME, "Error: Invalid property 'ConnectorName'"},  // no sub-connection
    };
    // The status is not cleared between cases, so a message check passes when the newest failure
    // has taken the place of the one before.
    for (const Case &k : cases) {
        GWSTATUS rc = 0;
        property_text(c_, k.id, &rc);
        EXPECT_EQ(rc, 12555u) << std::hex << k.id;
        EXPECT_EQ(last_message(), k.message);
    }
}

// The refusal goes by the id and does not ask whether the property can be read: Connector and
// 0x30010 answer 12555 to a read, yet 12558 to a set.
TEST_F(PropertyTest, ReadOnlyPropertiesAnswer12558AndNeverReachTheConnector) {
    const GWPROPID ids[] = {GWPROP_LIBRARY,    GWPROP_CONNECTOR,     GWPROP_NAME,
                            GWPROP_CONNECTORCODE, GWPROP_CONNECTIONCODE, GWPROP_GWXVERSION,
                            GWPROP_ISCONNECTED, GWPROP_POOLINTEGRITYINTERVAL, 0x30010,
                            GWPROP_IDENTIFYFLAGS, GWPROP_LABEL(13)};
    Stream value("x");
    for (GWPROPID id : ids) {
        // Clearing first makes the status check below show what this set recorded and not what the
        // previous id left behind.
        GWSessionClearStatus();
        EXPECT_EQ(GWConnectionSetPropertyStream(c_, id, value.get()), 12558u) << std::hex << id;
        EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 12558u);
    }
    // Has to stand before the 0x30900 set below, which does reach the connector and would be found
    // here.
    EXPECT_TRUE(control().calls_of(GWXMETHOD_SETPROPERTY).empty());
    // The report names the property, not the connection.
    EXPECT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_NAME, value.get()), 12558u);
    EXPECT_EQ(last_message(), "Error: Cannot change the value of read-only property 'Name'");
    // Runtime ids beyond the read-only ranges are the connector's to judge.
    EXPECT_EQ(GWConnectionSetPropertyStream(c_, 0x30900, value.get()), 12555u);
    // The recorded call shows that 12555 came after the connector had been asked, unlike the early
    // 12558 refusals.
    EXPECT_EQ(sets_of(0x30900).size(), 1u);
}

TEST_F(PropertyTest, EventAndIgnoreSettingsAreKeptByTheRuntime) {
    const GWINT event = 12307, ignore = 0xFFFF;
    EXPECT_EQ(GWConnectionSetPropertyInt(c_, GWPROP_EVENTERROR, &event), 0u);
    EXPECT_EQ(GWConnectionSetPropertyInt(c_, GWPROP_IGNOREERROR, &ignore), 0u);
    EXPECT_EQ(property_int(c_, GWPROP_EVENTERROR), 12307);
    EXPECT_EQ(property_int(c_, GWPROP_IGNOREERROR), 0xFFFF);
    EXPECT_TRUE(control().calls_of(GWXMETHOD_SETPROPERTY).empty());
    // Every failure of this connection is now dropped.
    control().fail[GWXMETHOD_CONNECT] = 12289;
    // The connector fails with 12289, yet the client gets 0 and nothing is recorded. The ignore
    // setting must still be in force here, which is why it is cleared afterwards.
    EXPECT_EQ(GWConnectionConnect(c_), 0u);
    EXPECT_EQ(GWSessionGetStatus(nullptr, nullptr, nullptr), 0u);
    // A null value clears a setting.
    EXPECT_EQ(GWConnectionSetPropertyInt(c_, GWPROP_IGNOREERROR, nullptr), 0u);
    EXPECT_EQ(property_int(c_, GWPROP_IGNOREERROR), 0);
}

// Follows one password along its whole way: protected on the set, held by the connector in that
// form, turned back for the client and for the connector's own read, and finally set again in
// protected form.
TEST_F(PropertyTest, ClearPasswordReachesTheConnectorProtectedAndComesBackClear) {
    const std::string clear = "Tiger&42";
    GWSTREAM password{};
    ASSERT_EQ(GWStreamSet(&password, GWSTREAMFMT_NATIVE, clear.data(), 8), 0u);
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_PASSWORD, &password), 0u);
    // The client's buffer goes before anything is read back, so the later checks cannot lean on
    // it.
    GWStreamFreeBuffer(&password);

    const auto sets = sets_of(GWPROP_PASSWORD);
    ASSERT_EQ(sets.size(), 1u);
    const std::string held = sets[0].value;
    EXPECT_EQ(sets[0].fieldType, GWTYPE_BINARY);
    // A protected value is an 8-byte header followed by one byte for each clear byte: 8 + 8 = 16
    // here.
    ASSERT_EQ(held.size(), clear.size() + 8);
    EXPECT_EQ(held.substr(0, 4), std::string("\xFF\xFE\x02\x01", 4));
    uint32_t format = 0;
    // Bytes 4 to 7 hold the format the client used, in the machine's own byte order. Copying them
    // out avoids a read through a possibly misaligned pointer.
    std::memcpy(&format, held.data() + 4, 4);
    EXPECT_EQ(format, GWSTREAMFMT_NATIVE);
    EXPECT_EQ(held.find(clear), std::string::npos);
    // Each byte: halves exchanged, then the mask.
    for (size_t i = 0; i < clear.size(); ++i) {
        // The unsigned cast keeps a char above 0x7F from being sign-extended before the shifts.
        // For 'T', 0x54, the shifts give 0x540 | 0x05 = 0x545; the mask is applied and the cast
        // back to eight bits leaves 0x45 with the mask on it.
        const auto b = static_cast<uint8_t>(clear[i]);
        EXPECT_EQ(static_cast<uint8_t>(held[8 + i]),
                  static_cast<uint8_t>(((b << 4) | (b >> 4)) ^ gw::kPasswordMask));
    }

    // 0x80A194 reads the protected value; the stream form of Password turns
    // a protected value back into clear text.
    Stream value;
    ASSERT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_PROTECTEDPASSWORD, 0, value.get()), 0u);
    EXPECT_EQ(value.str(), held);
    // The same stream is passed again on purpose: it still holds the protected value from the read
    // above, and that value is what gets turned back. Reading Password into a fresh stream would
    // not give the clear text.
    ASSERT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_PASSWORD, GWSTREAMFMT_NATIVE, value.get()), 0u);
    EXPECT_EQ(value.str(), clear);
    // Without a protected value to turn back, Password reads empty.
    EXPECT_EQ(property_text(c_, GWPROP_PASSWORD), "");

    // The connector reads it back in clear from inside GWXConnect.
    control().callbacks = testconn::kConnectReadsPassword;
    ASSERT_EQ(GWConnectionConnect(c_), 0u);
    // The status of the connector's own read is checked first, so that a failed read can be told
    // from a wrong password.
    EXPECT_EQ(control().callbackStatus, 0u);
    EXPECT_EQ(control().passwordSeen, clear);

    // An already protected value is taken as it is.
    Stream again;
    // The size is passed along because the value is binary and cannot be measured as text.
    ASSERT_EQ(GWStreamSet(again.get(), GWSTREAMFMT_BLOB, held.data(), static_cast<uint32_t>(held.size())), 0u);
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_PASSWORD, again.get()), 0u);
    // Protecting the value a second time would add another header and give 24 bytes instead of 16.
    EXPECT_EQ(sets_of(GWPROP_PASSWORD).back().value, held);
}

TEST_F(PropertyTest, StreamThatHoldsAProtectedValueIsEmptiedForOtherProperties) {
    Stream password("hush");
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_PASSWORD, password.get()), 0u);
    Stream value;
    ASSERT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_PROTECTEDPASSWORD, 0, value.get()), 0u);
    // Without this precondition the length check at the end would prove nothing, since the stream
    // might have been empty all along.
    ASSERT_TRUE(gw::password_is_protected(value.get()));
    // Set after the protected read above, so that the failure hits the read of Server alone.
    control().fail[GWXMETHOD_GETPROPERTY] = 12289;  // the read of Server fails
    EXPECT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_SERVER, 0, value.get()), 12289u);
    EXPECT_EQ(value.get()->length, 0u) << "the protected value is not left behind";
}

TEST_F(PropertyTest, PasswordNeverAppearsInMessages) {
    control().fail[GWXMETHOD_SETPROPERTY] = 12556;
    Stream password("Sw0rdfish");
    EXPECT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_PASSWORD, password.get()), 12556u);
    const std::string message = last_message();
    EXPECT_EQ(message,
              "Error: Invalid property value,  Connector 'demo',  Method -SetProperty-");
    // Still guards the password if the expected text above is edited one day.
    EXPECT_EQ(message.find("Sw0rdfish"), std::string::npos);
    // A refused password is not kept.
    Stream value;
    ASSERT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_PROTECTEDPASSWORD, 0, value.get()), 0u);
    // Having no password is not an error: the read answers 0 and leaves the stream empty.
    EXPECT_EQ(value.get()->length, 0u);
}

// Setting CharacterSet turns the name into a number and sends that to the connector as TextFormat;
// reading turns the TextFormat number back into a name. The connector sees no set of CharacterSet
// itself.
TEST_F(PropertyTest, CharacterSetIsTheConnectorsTextFormatByName) {
    Stream native("native");  // names compare without regard to case
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_CHARACTERSET, native.get()), 0u);
    auto formats = sets_of(GWPROP_TEXTFORMAT);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].fieldType, GWTYPE_INT);
    // The Control records integer values as decimal text, so 0xFFFF appears as "65535".
    EXPECT_EQ(formats[0].value, std::to_string(0xFFFF));
    EXPECT_TRUE(sets_of(GWPROP_CHARACTERSET).empty());

    Stream empty("");
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_CHARACTERSET, empty.get()), 0u);
    EXPECT_EQ(sets_of(GWPROP_TEXTFORMAT).back().value, std::to_string(0xFFFF));

    Stream bogus("KLINGON");
    // An unknown name is refused with 12557, and the message quotes it as the client gave it.
    EXPECT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_CHARACTERSET, bogus.get()), 12557u);
    EXPECT_EQ(last_message(),
              "Error: The text format provided 'KLINGON' is not a valid Vesko Connector character "
              "set indicator");

    // Reading: TextFormat 0, or none, counts as native.
    GWINT zero = 0;
    ASSERT_EQ(GWConnectionSetPropertyInt(c_, GWPROP_TEXTFORMAT, &zero), 0u);
    EXPECT_EQ(property_text(c_, GWPROP_CHARACTERSET), "NATIVE");
    const GWINT vmbcs = GWSTREAMFMT_VMBCS;
    ASSERT_EQ(GWConnectionSetPropertyInt(c_, GWPROP_TEXTFORMAT, &vmbcs), 0u);
    EXPECT_EQ(property_text(c_, GWPROP_CHARACTERSET), "VMBCS");

    // Every name of the character-set table, both ways.
    Stream latin("iso88591");
    // Name to number: "iso88591" is sent as TextFormat 32.
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_CHARACTERSET, latin.get()), 0u);
    EXPECT_EQ(sets_of(GWPROP_TEXTFORMAT).back().value, "32");
    // Number to name: TextFormat 18 reads back as IBMCP932.
    const GWINT sjis = 18;
    ASSERT_EQ(GWConnectionSetPropertyInt(c_, GWPROP_TEXTFORMAT, &sjis), 0u);
    EXPECT_EQ(property_text(c_, GWPROP_CHARACTERSET), "IBMCP932");
}

// Name and IsConnected come before the connector's declared properties, and CharacterSet is
// slipped in directly after TextFormat, from which it is derived.
TEST_F(PropertyTest, ListingPutsTheRuntimePropertiesAroundTheConnectors) {
    struct Expected {
        GWPROPID id;
        int type;
        uint32_t flags;
        std::string name;
    };
    const Expected expected[] = {
        {GWPROP_NAME, GWTYPE_TEXT, 0x4, "Name"},
        {GWPROP_ISCONNECTED, GWTYPE_INT, 0x6, "IsConnected"},
        {GWPROP_SERVER, GWTYPE_TEXT, 0x1, "Server"},
        {GWPROP_USERID, GWTYPE_TEXT, 0x1, "Userid"},
        {GWPROP_PASSWORD, GWTYPE_TEXT, 0x1, "Password"},
        {GWPROP_METADATA, GWTYPE_TEXT, 0, "Metadata"},
        {GWPROP_TEXTFORMAT, GWTYPE_INT, 0, "TextFormat"},
        {GWPROP_CHARACTERSET, GWTYPE_TEXT, 0, "CharacterSet"},  // TextFormat's flags
        {GWPROP_WRITEBACK, GWTYPE_INT, 0, "Writeback"},
        {1, GWTYPE_INT, 0, "Retries"},
        {2, GWTYPE_TEXT, 0x4, "Scratch"},
    };
    GWPROPID id = 0;
    int type = 0;
    uint32_t flags = 0;
    Stream name;
    int direction = GWLIST_NEXT;  // next before first starts at the beginning
    for (const Expected &e : expected) {
        // Stops at the first failing step, since the outs and all later rows would be off from
        // there on.
        ASSERT_EQ(GWConnectionListProperty(c_, direction, &id, &type, &flags, name.get()), 0u);
        EXPECT_EQ(id, e.id);
        EXPECT_EQ(type, e.type) << e.name;
        EXPECT_EQ(flags, e.flags) << e.name;
        EXPECT_EQ(name.str(), e.name);
        direction = GWLIST_NEXT;
    }
    // Reaching the end answers 12290 and resets the id, type and name, so a caller cannot mistake
    // the last property for a new one.
    EXPECT_EQ(GWConnectionListProperty(c_, GWLIST_NEXT, &id, &type, &flags, name.get()), 12290u);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(name.get()->length, 0u);
    // First starts over after the end was reached. Outs that are not wanted may be null.
    ASSERT_EQ(GWConnectionListProperty(c_, GWLIST_FIRST, &id, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(id, GWPROP_NAME);
    EXPECT_EQ(GWConnectionListProperty(c_, 7, &id, nullptr, nullptr, nullptr), 12292u);
}

// Lookup answers 1 or 0, found or not, instead of a status code.
TEST_F(PropertyTest, LookupFindsDeclaredAndRuntimeProperties) {
    struct Case {
        GWPROPID id;
        int found;
        int type;
        uint32_t flags;
        std::string name;
    };
    // Lookup and listing differ for CharacterSet: flags 0x4 here, TextFormat's flags there.
    // ConnectorName is found although reading it without a sub-connection gives 12555, while
    // EventError is not found although the runtime keeps its value.
    const Case cases[] = {
        {1, 1, GWTYPE_INT, 0, "Retries"},
        {GWPROP_USERID, 1, GWTYPE_TEXT, 0x1, "Userid"},
        {GWPROP_ISCONNECTED, 1, GWTYPE_INT, 0x6, "IsConnected"},
        {GWPROP_NAME, 1, GWTYPE_TEXT, 0x4, "Name"},
        {GWPROP_CHARACTERSET, 1, GWTYPE_TEXT, 0x4, "CharacterSet"},
        {GWPROP_CONNECTORNAME, 1, GWTYPE_TEXT, 0, "ConnectorName"},
        {GWPROP_EVENTERROR, 0, 0, 0, ""},
        {GWPROP_DATABASE, 0, 0, 0, ""},
        {99, 0, 0, 0, ""},
    };
    for (const Case &k : cases) {
        // The outs start with values no row expects, which shows that they are written even when
        // nothing is found.
        int type = -1;
        uint32_t flags = 99;
        Stream name("stale");
        EXPECT_EQ(GWConnectionLookupProperty(c_, k.id, &type, &flags, name.get()), k.found)
            << std::hex << k.id;
        EXPECT_EQ(type, k.type);
        EXPECT_EQ(flags, k.flags);
        EXPECT_EQ(name.str(), k.name);
    }
    // An unknown handle counts as not found; no 12308 comes back here.
    EXPECT_EQ(GWConnectionLookupProperty(42, 1, nullptr, nullptr, nullptr), 0);
}

// Property 1 is Retries, declared as an integer. The 7 set here is read as float 7.0, as text "7"
// and as a true boolean.
TEST_F(PropertyTest, TypedFormsRoundTripThroughTheConnector) {
    const GWINT retries = 7;
    ASSERT_EQ(GWConnectionSetPropertyInt(c_, 1, &retries), 0u);
    GWFLOAT asFloat = 0;
    EXPECT_EQ(GWConnectionGetPropertyFloat(c_, 1, &asFloat), 0u);
    EXPECT_EQ(asFloat, 7.0);
    EXPECT_EQ(property_text(c_, 1), "7");
    // The last argument is the default for a failed read. It is the opposite of the expected
    // answer here and after the next set, so falling back to it would show.
    EXPECT_EQ(GWConnectionGetPropertyBoolean(c_, 1, 0), 1);
    ASSERT_EQ(GWConnectionSetPropertyBoolean(c_, 1, 0), 0u);
    EXPECT_EQ(GWConnectionGetPropertyBoolean(c_, 1, 1), 0);
    // A property the connector refuses gives the default.
    EXPECT_EQ(GWConnectionGetPropertyBoolean(c_, 99, 1), 1);
    EXPECT_EQ(GWConnectionGetPropertyBoolean(c_, 99, 0), 0);

    // A null value: set null, read back as the cleared value.
    ASSERT_EQ(GWConnectionSetPropertyInt(c_, 1, nullptr), 0u);
    // The connector is handed a null field and not a zero, although the reads below give 0.
    EXPECT_TRUE(control().calls_of(GWXMETHOD_SETPROPERTY).back().fieldNull);
    // Starts at 55, and money at 5, so that the zeros below must have been written by the reads.
    GWINT value = 55;
    EXPECT_EQ(GWConnectionGetPropertyInt(c_, 1, &value), 0u);
    EXPECT_EQ(value, 0);
    GWCURRENCY money = 5;
    EXPECT_EQ(GWConnectionGetPropertyCurrency(c_, 1, &money), 0u);
    EXPECT_EQ(money, 0);

    Stream server("alpha.example");
    ASSERT_EQ(GWConnectionSetPropertyStream(c_, GWPROP_SERVER, server.get()), 0u);
    EXPECT_EQ(control().calls_of(GWXMETHOD_SETPROPERTY).back().fieldType, GWTYPE_TEXT);
    Stream unicode;
    ASSERT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_SERVER, GWSTREAMFMT_UNICODE, unicode.get()), 0u);
    EXPECT_EQ(unicode.get()->format, GWSTREAMFMT_UNICODE);
    // 13 characters at two bytes each give 26; no terminator is counted.
    EXPECT_EQ(unicode.get()->length, 2 * std::string("alpha.example").size());
    EXPECT_EQ(GWConnectionGetPropertyStream(c_, GWPROP_SERVER, 0, nullptr), 12808u);
}

// Opens no connection in advance: the kind and flags have to be set on the Control before alloc
// loads the library, and PropertyTest has already allocated by then.
class MetaconnectorTest : public ConnectorTest {};

TEST_F(MetaconnectorTest, ConnectorNameBuildsTheSubConnectionAndMergesItsProperties) {
    testconn::Control &meta = install("meta");
    meta.kind = GWXKIND_METACONNECTOR;
    // Keeps the sub-connector's Writeback out of the merged properties. The next test leaves this
    // flag unset and does find Writeback.
    meta.flags = GWXF_NOSUBWRITEBACK;
    testconn::Control &sub = install("sub");
    const GWCONNECTION m = alloc("meta", 0x12);

    // Before a sub-connection exists ConnectorName reads null.
    EXPECT_EQ(property_text(m, GWPROP_CONNECTORNAME), "");

    Stream empty("");
    EXPECT_EQ(GWConnectionSetPropertyStream(m, GWPROP_CONNECTORNAME, empty.get()), 12556u);
    EXPECT_EQ(last_message(), "Error: Invalid property value for property 'ConnectorName'");
    Stream missing("missing");
    // The load failure of the named library comes back as the answer of the property set.
    EXPECT_EQ(GWConnectionSetPropertyStream(m, GWPROP_CONNECTORNAME, missing.get()), 12559u);

    // The sub-connection gets a password first, which the metaconnector
    // takes over.
    Stream subName("sub");
    ASSERT_EQ(GWConnectionSetPropertyStream(m, GWPROP_CONNECTORNAME, subName.get()), 0u);
    const auto subInits = sub.calls_of(GWXMETHOD_INITIALIZE);
    ASSERT_EQ(subInits.size(), 1u);
    // The client is not handed the sub-connection's handle, so it is taken from the Initialize
    // call the sub-connector recorded.
    const GWCONNECTION s = subInits[0].handle;
    const auto targets = meta.calls_of(GWXMETHOD_SETPROPERTY);
    // One call in all: the two refused names never reached the metaconnector, and the accepted one
    // arrives as a connection handle in 0x40001 and not as ConnectorName.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].id, 0x40001u);
    EXPECT_EQ(targets[0].fieldType, GWTYPE_CONNECTION);
    EXPECT_EQ(targets[0].value, std::to_string(s));
    EXPECT_EQ(property_text(m, GWPROP_CONNECTORNAME), "sub");

    // The merged list: the metaconnector's own, then the sub-connector's
    // that it lacks, without Writeback (identify flag 0x1000).
    std::vector<GWPROPID> ids;
    GWPROPID id = 0;
    // Asks for the first property once and for the next from then on, until a status other than 0
    // ends the walk.
    for (int d = GWLIST_FIRST; GWConnectionListProperty(m, d, &id, nullptr, nullptr, nullptr) == 0;
         d = GWLIST_NEXT)
        ids.push_back(id);
    // Server up to 2 come from the sub-connector. Name, IsConnected, TextFormat and CharacterSet
    // exist on both sides but are listed once, at the metaconnector's place.
    const std::vector<GWPROPID> expected = {
        GWPROP_NAME,     GWPROP_ISCONNECTED, 3,       0x40001,        GWPROP_CONNECTORNAME,
        GWPROP_TEXTFORMAT, GWPROP_CHARACTERSET, GWPROP_SERVER, GWPROP_USERID, GWPROP_PASSWORD,
        GWPROP_METADATA, 1, 2};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(GWConnectionLookupProperty(m, GWPROP_SERVER, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(GWConnectionLookupProperty(m, GWPROP_WRITEBACK, nullptr, nullptr, nullptr), 0);
}

// Links a sub-connection the client allocated itself, by setting 0x40001 directly instead of going
// through ConnectorName.
TEST_F(MetaconnectorTest, SubConnectionPasswordIsTakenOver) {
    testconn::Control &meta = install("meta");
    meta.kind = GWXKIND_METACONNECTOR;
    install("sub");
    const GWCONNECTION m = alloc("meta");
    const GWCONNECTION s = alloc("sub");
    Stream password("inner");
    // Has to come before the link below, because the password is taken over when the
    // sub-connection is set.
    ASSERT_EQ(GWConnectionSetPropertyStream(s, GWPROP_PASSWORD, password.get()), 0u);
    ASSERT_EQ(GWConnectionSetPropertyConnection(m, 0x40001, &s), 0u);
    EXPECT_EQ(property_text(m, GWPROP_PROTECTEDPASSWORD), property_text(s, GWPROP_PROTECTEDPASSWORD));
    EXPECT_EQ(GWConnectionLookupProperty(m, GWPROP_WRITEBACK, nullptr, nullptr, nullptr), 1);
    // A handle that names no connection is refused after the connector took it.
    const GWCONNECTION bogus = 77;
    EXPECT_EQ(GWConnectionSetPropertyConnection(m, 0x40001, &bogus), 12308u);
}

}  // namespace
