// Fieldlist failures that carry message arguments are recorded in the
// session's status slot with their arguments filled in.
#include <gtest/gtest.h>

#include <functional>

#include "session_fixture.h"

using gwtest::SessionTest;
using gwtest::Stream;

namespace {

// Gives each name one GWTYPE_INT field, in the order passed. The cases below use 0 records for
// lists that only bring names and 1 for lists that also serve as data.
GWFIELDLIST list_of(GWINT records, std::initializer_list<const char *> names) {
    GWFIELDLIST h = 0;
    EXPECT_EQ(GWFieldlistAlloc(&h, records, 0), 0u);
    for (const char *n : names) EXPECT_EQ(GWFieldlistAppend(h, Stream(n).get(), GWTYPE_INT, nullptr), 0u);
    return h;
}

std::string last_message() {
    Stream message;
    GWSessionGetStatus(message.get(), nullptr, nullptr);
    return message.str();
}

// Holds the call as a function so that it runs after the loop has cleared the status slot, not
// while the table is built.
struct ReportCase {
    const char *what;
    std::function<GWSTATUS()> run;
    GWSTATUS status;
    const char *message;
};

}  // namespace

TEST_F(SessionTest, FieldlistFailuresRecordTheirArguments) {
    const GWFIELDLIST names = list_of(0, {"A", "B"});
    const GWFIELDLIST three = list_of(1, {"A", "B", "C"});
    const GWFIELDLIST other = list_of(1, {"A", "C"});
    GWFIELD wide = 0;
    ASSERT_EQ(GWFieldAlloc(&wide, GWTYPE_INT, 3), 0u);
    GWFIELDLIST out = 0;
    // The first count in a message is that of the data, the second that of the target: three has 3
    // fields for the 2 names, and in the last case wide has 3 values for the 1 record of other.
    const ReportCase cases[] = {
        {"more data than names", [&] { return GWFieldlistMerge(&out, names, three, 0); }, 12548,
         "Error: Field count mismatch; Connector: 3, External: 2"},
        {"a data field without a slot", [&] { return GWFieldlistMerge(&out, names, other, GWMERGEF_BYNAME); },
         12552, "Error: Field mapping failed due to a missing field 'C'"},
        {"an extra data field left out",
         [&] { return GWFieldlistMerge(&out, names, three, GWMERGEF_BYNAME | GWMERGEF_MOREDATA); }, 0, ""},
        {"a slot left empty",
         [&] { return GWFieldlistMerge(&out, three, other, GWMERGEF_BYNAME | GWMERGEF_FEWERDATA); }, 0, ""},
        {"include with another value count",
         [&] { return GWFieldlistIncludeField(other, 1, wide, Stream("W").get()); }, 12548,
         "Error: Field count mismatch; Connector: 3, External: 1"},
    };
    for (const ReportCase &c : cases) {
        GWSessionClearStatus();
        const GWSTATUS rc = c.run();
        EXPECT_EQ(rc, c.status) << c.what;
        EXPECT_EQ(last_message(), c.message) << c.what;
        // Only the merges succeed here, and only then does out hold a list to free; the failing
        // include never touches out.
        if (rc == 0) GWFieldlistFree(out);
    }
    // A missing slot names the slot.
    const GWFIELDLIST abc = list_of(0, {"A", "B", "C"});
    GWSessionClearStatus();
    // abc has 3 slots and other has 2 fields. GWMERGEF_MOREDATA permits a surplus, not a shortage,
    // so the answer is the count code 12548 and not 12552 for the missing B.
    EXPECT_EQ(GWFieldlistMerge(&out, abc, other, GWMERGEF_BYNAME | GWMERGEF_MOREDATA), 12548u);
    EXPECT_EQ(GWFieldlistMerge(&out, abc, three, GWMERGEF_BYNAME), 0u);
    GWFieldlistFree(out);
    // X brings the count to 3, so the merge gets past the counts and fails on slot B, which no
    // data field fills.
    const GWFIELDLIST ac = list_of(1, {"A", "C", "X"});
    EXPECT_EQ(GWFieldlistMerge(&out, abc, ac, GWMERGEF_BYNAME | GWMERGEF_MOREDATA), 12552u);
    EXPECT_EQ(last_message(), "Error: Field mapping failed due to a missing field 'B'");
}

// An IgnoreError setting keeps the report out of the slot, but the failing
// operation still fails: nothing was built.
TEST_F(SessionTest, IgnoredFieldlistFailuresStillFail) {
    state().ignoreError = 12548;
    const GWFIELDLIST names = list_of(0, {"A"});
    const GWFIELDLIST data = list_of(1, {"A", "B"});
    // Starts at 9 so that the 0 below shows the failed merge reset it.
    GWFIELDLIST out = 9;
    GWSessionClearStatus();
    EXPECT_EQ(GWFieldlistMerge(&out, names, data, 0), 12548u);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(last_message(), "");
}
