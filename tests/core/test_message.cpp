/*
 * Checks how a status code and its arguments become message text, from single tokens up to the
 * whole line with its prefix, external text, connector and method. Tables of plain values go
 * through ReportBuilder, which turns them into a gw::Report over streams it owns. The report then
 * goes to message_expand with a template given by the test, or to message_compose, which finds the
 * text by the report's code. The tests on SessionTest add what a session changes: connection
 * names, the event settings that drop the prefix, and the public status stream calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/message.h"
#include "session_fixture.h"

namespace {

using gwtest::SessionTest;
using gwtest::Stream;

// Arguments of a report given as plain values; null text = no stream.
struct Args {
    // A 0 stands for an absent integer: "[[GWI1]]x" then gives just "x", and an optional part with
    // no other value is cut.
    std::array<GWINT, 3> ints{};
    std::array<const char *, 3> texts{};
};

// Owns the streams a report refers to.
class ReportBuilder {
public:
    // The report keeps only the pointers that get() returns, so the builder has to outlive every
    // use of its report. Null texts leave the report's own entry as it was.
    explicit ReportBuilder(GWSTATUS code, const Args &args = {}) {
        report.code = code;
        for (int i = 0; i < 3; ++i) {
            report.args[i] = args.ints[i];
            if (args.texts[i]) {
                streams_[i] = std::make_unique<Stream>(args.texts[i]);
                report.texts[i] = streams_[i]->get();
            }
        }
    }
    // Sets the code even when text is null, so a report can carry an external code alone.
    // Returning the builder allows a chain on a temporary, which lives until the end of the full
    // expression and so through compose().
    ReportBuilder &external(const char *text, GWINT code) {
        if (text) {
            external_ = std::make_unique<Stream>(text);
            report.externalText = external_->get();
        }
        report.externalCode = code;
        return *this;
    }
    // Requires success and a VMBCS result for each composed message, so the callers compare the
    // text only.
    std::string compose() {
        Stream out;
        EXPECT_EQ(gw::message_compose(report, out.get()), 0u);
        EXPECT_EQ(out.get()->format, GWSTREAMFMT_VMBCS);
        return out.str();
    }

    gw::Report report;

private:
    std::unique_ptr<Stream> streams_[3];
    std::unique_ptr<Stream> external_;
};

std::string repeat(const std::string &s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

struct ExpandCase {
    std::string templ;
    Args args;
    const char *expected;
};

TEST(MessageExpand, Tokens) {
    // Integers up to 0xFFFF in magnitude print in decimal, larger ones as 32-bit hex: -65535 stays
    // decimal while -70000 becomes 0xFFFEEE90. An optional part survives only if a token in it
    // yields text. A value in an inner group does not save the outer one: with GWI1 = 3 inside the
    // inner group both are cut and "c" remains, while with the value in the outer group only the
    // inner is cut, giving "a3c".
    const ExpandCase cases[] = {
        {"plain text", {}, "plain text"},
        {"a [[GWS1]] b", {{}, {"x"}}, "a x b"},
        {"a[[GWS1]]b", {{}, {""}}, "ab"},
        {"[[GWS2]]-[[GWS3]]", {{}, {"1", "2", "3"}}, "2-3"},
        {"[[GWI1]]/[[GWI2]]/[[GWI3]]", {{70000, -5, 0xFFFF}}, "0x11170/-5/65535"},
        {"[[GWI1]] [[GWI2]] [[GWI3]]", {{-0xFFFF, 0x10000, -70000}}, "-65535 0x10000 0xFFFEEE90"},
        {"[[GWI1]]x", {}, "x"},
        {"[[GWO1]] [[GWO2]]", {{1, 7}}, "Server Parameter"},
        {"[[GWT1]],[[GWT2]],[[GWT3]]", {{9, 0x40000005, 0}}, "Connection,Binary (Datetime List),"},
        {"[[GWT1]]", {{12}}, "MSG# 1420 NOT FOUND"},
        {"[[GWP1]]|[[GWP2]]|[[GWP3]]", {{0x10017, 0x3000F, 0x30010}},
         "Position|PoolIntegrityInterval|0x30010"},
        {"[[GWP1]]|[[GWP2]]|[[GWP3]]", {{42, 0x50001, 0x10018}}, "42|Server|0x10018"},
        // Only the digits 1-3 select an argument; other kinds give nothing.
        {"[[GWS0]][[GWS4]][[GWSx]][[GWS]][[GWQ1]][[GW]]z", {{}, {"a", "b", "c"}}, "z"},
        {"[[GWS1abc]]", {{}, {"a"}}, "a"},
        // A token without its end stops the scan.
        {"abc[[GWS1", {{}, {"v"}}, "abc"},
        {"a[[GWS1]]b[[GWS2", {{}, {"1", "2"}}, "a1b"},
        {"x]][[GW", {}, "x]]"},
        // Optional tail.
        {"head[[GWX]] tail", {}, "head"},
        {"head[[GWX]] '[[GWS1]]'", {{}, {"v"}}, "head 'v'"},
        {"a[[GWX]]b[[GWS1]]c[[GWX]]d", {{}, {"v"}}, "abvc"},
        // Optional groups.
        {"a[[GWX(]]b[[GWS1]][[GWX)]]c", {}, "ac"},
        {"a[[GWX(]]b[[GWS1]][[GWX)]]c", {{}, {"v"}}, "abvc"},
        {"a[[GWX)]]b", {}, "ab"},
        {"a[[GWX(]]b", {}, "ab"},
        {"[[GWX(]]a[[GWX(]]b[[GWI1]][[GWX)]][[GWX)]]c", {{3}}, "c"},
        {"[[GWX(]]a[[GWI1]][[GWX(]]b[[GWX)]][[GWX)]]c", {{3}}, "a3c"},
        // A tail begun inside a group that is cut lies past the end: nothing
        // more is cut, and the output never grows.
        {"a[[GWX(]]b[[GWX]]c[[GWX)]]", {}, "a"},
        {"a[[GWX(]]b[[GWX(]]c[[GWX]]d[[GWX)]][[GWX)]]", {}, "a"},
        // Levels beyond six are counted but not tracked: a value at level 7
        // does not keep the (empty) group of level 6 around it.
        {repeat("[[GWX(]][[GWI1]]", 5) + "[[GWX(]][[GWX(]][[GWS1]][[GWX)]][[GWX)]]" +
             repeat("[[GWX)]]", 5),
         {{1}, {"v"}},
         "11111"},
        {repeat("[[GWX(]]", 7) + repeat("[[GWX)]]", 7) + "[[GWX(]]y[[GWS1]][[GWX)]]",
         {{}, {"v"}}, "yv"},
    };
    for (const ExpandCase &c : cases) {
        ReportBuilder b(0, c.args);
        // The leading "=" shows that expansion appends to the string and that a cut never reaches
        // back into what was there before.
        std::string out = "=";
        EXPECT_EQ(gw::message_expand(c.templ, b.report, out), 0u);
        EXPECT_EQ(out, std::string("=") + c.expected) << c.templ;
    }
}

// Stream arguments come into the message as VMBCS text; text the stand-in
// translation cannot take is shown, not refused.
TEST(MessageExpand, StreamArgumentsInOtherFormats) {
    // The byte strings hold zero bytes, so the two UNICODE cases pass an explicit length of 4; a
    // plain literal would end at the first zero. There 0xE9 has no translation and shows as "?",
    // while the NATIVE and VMBCS bytes pass unchanged.
    const struct {
        uint32_t format;
        std::string bytes;
        const char *expected;
    } cases[] = {
        {GWSTREAMFMT_UNICODE, std::string("o\0k\0", 4), "<ok>"},
        {GWSTREAMFMT_UNICODE, std::string("\xe9\0!\0", 4), "<?!>"},
        {GWSTREAMFMT_NATIVE, "caf\xe9", "<caf\xe9>"},
        {GWSTREAMFMT_VMBCS, "\x01\xe9", "<\x01\xe9>"},
    };
    for (const auto &c : cases) {
        GWSTREAM text{};
        ASSERT_EQ(GWStreamSet(&text, c.format, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
                  0u);
        ReportBuilder b(0);
        // Set directly, because this stream has a format of its own. The report only points at it,
        // so its buffer is freed after the expansion.
        b.report.texts[0] = &text;
        std::string out;
        EXPECT_EQ(gw::message_expand("<[[GWS1]]>", b.report, out), 0u);
        EXPECT_EQ(out, c.expected) << c.format;
        GWStreamFreeBuffer(&text);
    }
}

struct ComposeCase {
    GWSTATUS code;
    Args args;
    const char *expected;
};

TEST(MessageCompose, CatalogTemplates) {
    // The 12xxx codes get the "Error: " prefix, the codes from 0x10000000 up do not. A code
    // without a text is named in decimal, so 0x10009999 reads 268474777. For 12548 the first count
    // alone keeps the optional tail: {3, 0} prints an empty External, {0, 0} drops the whole tail.
    const ComposeCase cases[] = {
        {12559, {}, "Error: Cannot load Connector GWX Library"},
        {12559, {{}, {"nxyz.gwx"}}, "Error: Cannot load Connector GWX Library 'nxyz.gwx'"},
        {12551, {{0, 6}, {"F"}}, "Error: Type mismatch for field 'F' used in this context"},
        {12551, {{1, 6}},
         "Error: Type mismatch for field used in this context; Expected: Integer, Actual: Text"},
        {12551, {{1, 0}}, "Error: Type mismatch for field used in this context; Expected: Integer"},
        {12546, {}, "Error: Type mismatch"},
        {12546, {{6}, {"F"}}, "Error: Type mismatch for field 'F'; Connector: Text"},
        {12546, {{0, 0x40000001}}, "Error: Type mismatch, External: Binary (Blob)"},
        {12546, {{6, 0x40000001}, {"F"}},
         "Error: Type mismatch for field 'F'; Connector: Text, External: Binary (Blob)"},
        {12548, {{3, 0}}, "Error: Field count mismatch; Connector: 3, External: "},
        {12548, {}, "Error: Field count mismatch"},
        {12554, {{0x10001, 0x30007}},
         "Error: Conflicting values for properties 'Server' and 'EventError'"},
        {12814, {}, "Error: Field name is not valid in this context"},
        {0x10000664, {{2}, {"T1"}}, "Created Database 'T1'"},
        {0x10000665, {}, "Dropped "},
        {13060, {{}, {"x"}}, "Error: Trace Statement: <x>"},
        {9999, {}, "Error: MSG# 9999 NOT FOUND"},
        {544, {}, "Error: MSG# 544 NOT FOUND"},
        {0x10009999, {}, "MSG# 268474777 NOT FOUND"},
        {0x10003305, {}, "The connection has been reestablished"},
        // EventError is 0 when off, so code 0 counts as an event here.
        {0, {}, "No Error"},
    };
    for (const ComposeCase &c : cases)
        EXPECT_EQ(ReportBuilder(c.code, c.args).compose(), c.expected) << c.code;
}

TEST(MessageCompose, ExternalPart) {
    // The external code follows in brackets, printed like an integer token (70000 as 0x11170), and
    // is left out when 0. It appears even without a text, and an empty text adds no "--" section.
    EXPECT_EQ(ReportBuilder(12325).external("db down", 70000).compose(),
              "Error: db down  (0x11170)");
    EXPECT_EQ(ReportBuilder(0x10003301).external("note", 0).compose(), "note");
    EXPECT_EQ(ReportBuilder(12325).external(nullptr, -5).compose(), "Error:   (-5)");
    EXPECT_EQ(ReportBuilder(12325).external(nullptr, 0).compose(), "Error: ");
    EXPECT_EQ(ReportBuilder(12545, {{}, {"PO"}}).external("ORA-942 no table", 942).compose(),
              "Error: Metadata object 'PO' does not exist,    -- ORA-942 no table    (942)");
    EXPECT_EQ(ReportBuilder(12545).external("", 7).compose(),
              "Error: Metadata object does not exist  (7)");
}

TEST_F(SessionTest, ComposeNamesConnectorAndMethod) {
    const gw::Connection &demo = session().add_connection("demo");
    const struct {
        GWSTATUS code;
        const gw::Connection *connection;
        uint32_t method, subCode;
        const char *expected;
    } cases[] = {
        {12307, &demo, 10, 0, "Error: Invalid fieldlist,  Connector 'demo',  Method -Select-"},
        {12307, &demo, 0, 0, "Error: Invalid fieldlist,  Connector 'demo'"},
        {12307, nullptr, 7, 0, "Error: Invalid fieldlist,  Method -Connect-"},
        {12307, &demo, 16, 3,
         "Error: Invalid fieldlist,  Connector 'demo',  Method -Action [Commit]-"},
        {12307, &demo, 17, 5,
         "Error: Invalid fieldlist,  Connector 'demo',  Method -Catalog [Index]-"},
        {12307, &demo, 18, 1,
         "Error: Invalid fieldlist,  Connector 'demo',  Method -Create [Server]-"},
    };
    // Method 0 and a null connection each drop their own part. The sub code is read according to
    // the method: 3 under method 16 is Commit, 5 under method 17 is Index.
    for (const auto &c : cases) {
        ReportBuilder b(c.code);
        b.report.connection = c.connection;
        b.report.method = c.method;
        b.report.methodSubCode = c.subCode;
        EXPECT_EQ(b.compose(), c.expected);
    }

    // With an external text, the connector and method come after that text but before its
    // bracketed code.
    ReportBuilder b(12325);
    b.external("down", 5);
    b.report.connection = &demo;
    b.report.method = 7;
    EXPECT_EQ(b.compose(), "Error: down,  Connector 'demo',  Method -Connect-  (5)");
}

TEST_F(SessionTest, EventErrorDropsThePrefix) {
    gw::Connection &demo = session().add_connection("demo");
    state().eventError = 12308;
    EXPECT_EQ(ReportBuilder(12308).compose(), "Invalid connection");
    EXPECT_EQ(ReportBuilder(12307).compose(), "Error: Invalid fieldlist");
    state().eventError = GWERROR_ALL;
    EXPECT_EQ(ReportBuilder(12307).compose(), "Invalid fieldlist");

    // Back to 0 first, or GWERROR_ALL would drop the prefix by itself. What is left to test is the
    // connection's own setting, which counts because the report names that connection.
    state().eventError = 0;
    demo.eventError = 12307;
    ReportBuilder b(12307);
    b.report.connection = &demo;
    EXPECT_EQ(b.compose(), "Invalid fieldlist,  Connector 'demo'");
}

TEST_F(SessionTest, GetStatusStreamComposesWithoutArguments) {
    Stream out;
    // Only a code is passed, so the optional library name of 12559 is cut from the text.
    EXPECT_EQ(GWSessionGetStatusStream(12559, out.get()), 0u);
    EXPECT_EQ(out.str(), "Error: Cannot load Connector GWX Library");
    EXPECT_EQ(out.get()->format, GWSTREAMFMT_VMBCS);
    EXPECT_EQ(GWActivityGetStatusStream(0x10003305, out.get()), 0u);
    EXPECT_EQ(out.str(), "The connection has been reestablished");
    EXPECT_EQ(GWSessionGetStatusStream(9999, out.get()), 0u);
    EXPECT_EQ(out.str(), "Error: MSG# 9999 NOT FOUND");
    EXPECT_EQ(GWSessionGetStatusStream(12559, nullptr), 12808u);
    EXPECT_EQ(GWActivityGetStatusStream(12559, nullptr), 12808u);
}

TEST_F(SessionTest, GetStatusStreamKeepsTheStreamWhenItCannotHoldTheText) {
    GWSTREAM out;
    // The composed message is far longer than this stream can take. The call has to fail without
    // having overwritten any of the old text or its length.
    ASSERT_EQ(GWStreamCreate(&out, 8, 0, GWSTREAMFMT_VMBCS), 0u);
    ASSERT_EQ(GWStreamSet(&out, GWSTREAMFMT_VMBCS, "keep", 4), 0u);
    EXPECT_EQ(GWSessionGetStatusStream(12559, &out), 12801u);
    EXPECT_EQ(std::string(out.buffer, out.length), "keep");
    GWStreamFreeBuffer(&out);
}

TEST(MessageCompose, GetStatusStreamNeedsASession) {
    Stream out("x");
    EXPECT_EQ(GWSessionGetStatusStream(12559, out.get()), 12321u);
    // Without a session the null stream is not reported: 12321 comes before the 12808 that the
    // same call gives within a session.
    EXPECT_EQ(GWActivityGetStatusStream(12559, nullptr), 12321u);
    EXPECT_EQ(out.str(), "x");
}

}  // namespace
