// Merging and mapping fieldlists: the placement rules as tables, the
// virtual result, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <map>

#include "fieldlist_fixture.h"

using namespace fltest;

namespace {

// Checks how fieldlists are combined: a merge puts the fields of a data list into the slots of a
// names list, and a map gives chosen source fields new names. Tables of cases are run by
// parameterized tests that build the input lists, make the call and compare the result slot by
// slot. The results share the input's fields instead of copying them, so the tests also count
// references: one for the list that owns the field and one for each slot that refers to it. Failed
// calls must leave those counts at 1 and the out handle at 0.
struct DataField {
    std::string name;
    uint32_t flags = 0;
    GWINT code = 0;
};

// One row of the merge table. Rows with a nonzero status leave the result empty, because the test
// returns before comparing slots.
struct MergeCase {
    const char *what;
    std::vector<std::string> names;
    // Decides whether the names list is made with one record or with none, that is, whether its
    // slots have fields of their own. The merge should use just the names in either case.
    bool namesHaveFields;
    std::vector<DataField> data;
    uint32_t flags;
    // Nonzero selects GWFieldlistMergeVirtual, and zero the plain merge.
    GWINT code;
    GWSTATUS status;
    // Each slot of the result as "slot name:data field name" ("B:" empty).
    std::vector<std::string> result;
    // Expected slots of the second list of a virtual merge, in the same notation; not looked at
    // when code is 0.
    std::vector<std::string> aside;
};

// The slots of a result, naming each field by its name in the data list.
std::vector<std::string> slots_of(GWFIELDLIST list, const std::map<GWFIELD, std::string> &dataNames) {
    std::vector<std::string> out;
    const gw::FieldList *r = record(list);
    // An unknown list gives an empty vector, which then fails the comparison with the expected
    // slots.
    if (!r) return out;
    // Runs over slots and not over present fields, so gaps stay visible as "B:".
    for (uint32_t s = 0; s < r->slotCount; ++s) {
        const GWFIELD f = r->fields[s];
        // The lookup by at() throws if a slot holds a field that did not come from the data list,
        // so a stray field fails the test and does not pass as an empty name.
        out.push_back(text(&r->columns[0].names[s]) + ":" + (f ? dataNames.at(f) : ""));
    }
    return out;
}

// Short names to keep the table rows readable. The rows also use 0x10, 0x20 and 0x40, which leave
// out fields marked NOSELECT, NOINSERT and NOUPDATE. When bits are combined, as in 0x30, a field
// is left out just when it carries all the matching marks.
const uint32_t BYNAME = GWMERGEF_BYNAME, FEWER = GWMERGEF_FEWERDATA, MORE = GWMERGEF_MOREDATA;

// By position, three names with two data fields end the result after two slots, while by name the
// unmatched slot stays as a gap. In the 0x30 row, B is dropped by the selection, so its slot
// remains and is empty. For virtual code 0x50007, the fields coded 0x50007 and 0x50000 go aside,
// but 0x50001 stays in the merged list. The aside list has a slot for each data field, empty where
// the field was not set aside.
const MergeCase kMergeCases[] = {
    {"by name, A to slot 1", {"A", "B"}, false, {{"B"}, {"A"}}, BYNAME, 0, 0, {"A:A", "B:B"}, {}},
    {"by position, order kept", {"A", "B"}, false, {{"B"}, {"A"}}, 0, 0, 0, {"A:B", "B:A"}, {}},
    {"more data refused", {"A", "B"}, false, {{"A"}, {"B"}, {"C"}}, 0, 0, 12548, {}, {}},
    {"more data accepted", {"A", "B"}, false, {{"A"}, {"B"}, {"C"}}, MORE, 0, 0, {"A:A", "B:B"}, {}},
    {"fewer data refused", {"A", "B", "C"}, false, {{"A"}, {"B"}}, 0, 0, 12548, {}, {}},
    {"fewer data in order ends early", {"A", "B", "C"}, false, {{"A"}, {"B"}}, FEWER, 0, 0,
     {"A:A", "B:B"}, {}},
    {"fewer data by name leaves slots empty", {"A", "B", "C"}, true, {{"c"}, {"A"}}, BYNAME | FEWER,
     0, 0, {"A:A", "B:", "C:c"}, {}},
    {"by name without a match", {"A", "B"}, false, {{"A"}, {"C"}}, BYNAME, 0, 12552, {}, {}},
    {"by name, unmatched extra left out", {"A", "B"}, false, {{"A"}, {"C"}, {"B"}}, BYNAME | MORE,
     0, 0, {"A:A", "B:B"}, {}},
    {"by name, unfilled slot", {"A", "B"}, false, {{"A"}, {"A2"}}, BYNAME | MORE, 0, 12552, {}, {}},
    {"selection leaves NOSELECT out", {"B"}, false, {{"A", GWFIELDF_NOSELECT}, {"B"}}, 0x10, 0, 0,
     {"B:B"}, {}},
    {"selection needs all the bits", {"A", "B"}, false,
     {{"A", GWFIELDF_NOSELECT}, {"B", GWFIELDF_NOSELECT | GWFIELDF_NOINSERT}}, 0x30 | FEWER, 0, 0,
     {"A:A", "B:"}, {}},
    {"selection counts what is taken", {"A", "C"}, false,
     {{"A"}, {"B", GWFIELDF_NOINSERT}, {"C"}}, 0x20, 0, 0, {"A:A", "C:C"}, {}},
    {"0x400 alone takes key fields only", {"K1", "K2"}, false,
     {{"A", GWFIELDF_KEY}, {"B"}, {"C", GWFIELDF_KEY}}, GWMERGEF_FLAG400, 0, 0, {"K1:A", "K2:C"}, {}},
    {"0x400 with selection keeps keys", {"A"}, false,
     {{"A", GWFIELDF_NOUPDATE | GWFIELDF_KEY}, {"B", GWFIELDF_NOUPDATE}}, 0x40 | GWMERGEF_FLAG400, 0,
     0, {"A:A"}, {}},
    {"virtual code and its family go aside", {"A", "X", "B"}, false,
     {{"A"}, {"V", 0, 0x50007}, {"X", 0, 0x50001}, {"W", 0, 0x50000}, {"B"}}, BYNAME, 0x50007, 0,
     {"A:A", "X:X", "B:B"}, {"A:", "V:V", "X:", "W:W", "B:"}},
    {"virtual list even with nothing aside", {"A"}, false, {{"A"}}, 0, 0x60001, 0, {"A:A"}, {"A:"}},
    {"the data list's own names do not matter in order", {"P", "Q"}, true, {{"x"}, {"y"}}, 0, 0, 0,
     {"P:x", "Q:y"}, {}},
};

// GoogleTest finds this overload by argument type and prints the case's description on failure
// instead of its raw bytes.
void PrintTo(const MergeCase &c, std::ostream *os) { *os << c.what; }

class FieldlistMergeTable : public FieldlistTest, public ::testing::WithParamInterface<MergeCase> {};

}  // namespace

// Builds both lists from the row, merges them, then checks slots, counts and references in turn.
// Data names within a row must be distinct, since references are counted by name.
TEST_P(FieldlistMergeTable, PlacesTheDataFields) {
    const MergeCase &c = GetParam();
    List names(c.namesHaveFields ? 1 : 0), data(1);
    append(names, c.names);
    // Maps field handles back to names, so results can be compared as text although handles differ
    // from run to run.
    std::map<GWFIELD, std::string> dataNames;
    for (const DataField &d : c.data) {
        GWFIELD f = 0;
        ASSERT_EQ(GWFieldlistAppend(data, Name(d.name).get(), GWTYPE_INT, &f), 0u);
        if (d.flags) {
            ASSERT_EQ(GWFieldSetFlags(f, d.flags), 0u);
        }
        if (d.code) {
            ASSERT_EQ(GWFieldSetVirtualCode(f, d.code), 0u);
        }
        dataNames[f] = d.name;
    }
    // 77 is a marker: a failing merge must overwrite it with 0.
    GWFIELDLIST merged = 77, aside = 77;
    const GWSTATUS rc = c.code ? GWFieldlistMergeVirtual(&merged, names, data, c.flags, c.code, &aside)
                               : GWFieldlistMerge(&merged, names, data, c.flags);
    // Stops here on a wrong status, since the checks that follow depend on whether the lists were
    // made.
    ASSERT_EQ(rc, c.status) << c.what;
    if (rc != 0) {
        EXPECT_EQ(merged, 0);
        if (c.code) {
            EXPECT_EQ(aside, 0);
        }
        // Nothing built survives: each data field is held by its list alone.
        for (const auto &[f, n] : dataNames) EXPECT_EQ(refs(f), 1) << n;
        return;
    }
    EXPECT_EQ(slots_of(merged, dataNames), c.result) << c.what;
    long filled = 0;
    // An expected entry ending in ':' is an empty slot. For "A:A", "B:", "C:c" the count is 2,
    // which is what GWFieldlistGetCount must give: it counts fields and not slots.
    for (const std::string &s : c.result) filled += s.back() != ':';
    EXPECT_EQ(GWFieldlistGetCount(merged), filled);
    EXPECT_EQ(GWFieldlistGetRecordCount(merged), 1);
    if (c.code) {
        EXPECT_EQ(slots_of(aside, dataNames), c.aside) << c.what;
    }
    // The results refer to the data list's fields.
    for (const auto &[f, n] : dataNames) {
        // Starts at 1 for the data list and adds one for each slot of either result that names the
        // field. A field the merge left out stays at 1.
        long held = 1;
        for (const std::string &s : c.result) held += s.substr(s.find(':') + 1) == n;
        for (const std::string &s : c.aside) held += s.substr(s.find(':') + 1) == n;
        EXPECT_EQ(refs(f), held) << n;
    }
    EXPECT_NE(GWFieldlistGetSequence(merged), 0u);
    EXPECT_EQ(GWFieldlistFree(merged), 0u);
    if (c.code) {
        EXPECT_EQ(GWFieldlistFree(aside), 0u);
    }
    // Freeing the results must give back exactly the references they took.
    for (const auto &[f, n] : dataNames) EXPECT_EQ(refs(f), 1) << n;
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldlistMergeTable, ::testing::ValuesIn(kMergeCases));

using FieldlistMerge = FieldlistTest;

TEST_F(FieldlistMerge, ChecksItsArguments) {
    List names(0), data(1), nameOnly(0);
    append(names, {"A"});
    append(data, {"A"});
    append(nameOnly, {"A"});
    GWFIELDLIST out = 5, aside = 5;
    EXPECT_EQ(GWFieldlistMerge(nullptr, names, data, 0), 12302u);
    // The virtual merge needs both out pointers; with the second one missing it still clears the
    // first.
    EXPECT_EQ(GWFieldlistMergeVirtual(&out, names, data, 0, 7, nullptr), 12302u);
    EXPECT_EQ(out, 0);
    // The marker is put back, so that the zero below must come from this call and not from the one
    // before.
    out = 5;
    EXPECT_EQ(GWFieldlistMergeVirtual(&out, 9999, data, 0, 7, &aside), 12307u);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(aside, 0);
    EXPECT_EQ(GWFieldlistMerge(&out, names, 9999, 0), 12307u);
    // The data list was made without records and so has no fields to place, which has a code of
    // its own.
    EXPECT_EQ(GWFieldlistMerge(&out, names, nameOnly, 0), 12315u);
}

// Two data fields with names equal but for case aim at one slot.  The slot
// keeps the first; the second counts as unmatched instead of replacing it
// (which would drop a reference its holder entry still records).
TEST_F(FieldlistMerge, ASlotIsNeverFilledTwice) {
    List names(0), data(1);
    append(names, {"A", "B"});
    // Returns the two field handles in order: f[0] is "A" and f[1] is "a".
    const std::vector<GWFIELD> f = append(data, {"A", "a"});
    GWFIELDLIST merged = 0;
    // FEWER excuses the empty slot B, but not the left-over "a"; that takes MORE as well, as the
    // second call shows.
    EXPECT_EQ(GWFieldlistMerge(&merged, names, data, BYNAME | FEWER), 12552u);
    EXPECT_EQ(merged, 0);
    EXPECT_EQ(refs(f[0]), 1);
    EXPECT_EQ(refs(f[1]), 1);

    ASSERT_EQ(GWFieldlistMerge(&merged, names, data, BYNAME | FEWER | MORE), 0u);
    EXPECT_EQ(record(merged)->fields[0], f[0]);
    EXPECT_EQ(record(merged)->fields[1], 0);
    // One reference for the data list and one for the merged list.
    EXPECT_EQ(refs(f[0]), 2);
    EXPECT_EQ(refs(f[1]), 1);
    ASSERT_EQ(GWFieldlistFree(merged), 0u);
    ASSERT_EQ(GWFieldlistFree(data), 0u);
    // The list was freed by hand, so the helper must not keep its handle.
    data.h = 0;
    // With both lists gone the fields are gone too; refs gives -1 for them.
    EXPECT_EQ(refs(f[0]), -1);
    EXPECT_EQ(refs(f[1]), -1);
}

TEST_F(FieldlistMerge, ByPositionSkipsTheEmptySlotsOfTheNames) {
    List names(0), partial(1), data(1);
    append(names, {"A", "B", "C"});
    append(partial, {"A", "C"});
    List withGap;
    // Makes a names list with a hole: A and C have fields, B has none.
    ASSERT_EQ(GWFieldlistMerge(withGap.out(), names, partial, BYNAME | FEWER), 0u);
    const std::vector<GWFIELD> f = append(data, {"x", "y"});
    List merged;
    // No FEWER flag is needed, because the empty slot does not count as one to be filled: x goes
    // to slot 1, y to slot 3, and the two data fields match the two present names.
    ASSERT_EQ(GWFieldlistMerge(merged.out(), withGap, data, 0), 0u);
    const gw::FieldList *r = record(merged);
    ASSERT_EQ(r->slotCount, 3u);
    EXPECT_EQ(r->fields, (std::vector<GWFIELD>{f[0], 0, f[1]}));
    EXPECT_EQ(r->missing, 1u);
    // Listing passes over the gap, although the record still has three slots.
    EXPECT_EQ(listing(merged).names, (std::vector<std::string>{"A", "C"}));
}

TEST_F(FieldlistMerge, ByNameInALongList) {
    List names(0), data(1);
    std::vector<std::string> n;
    // The data list holds the same 500 names backwards, so placing by position would be wrong in
    // every slot.
    for (int i = 0; i < 500; ++i) n.push_back("Column" + std::to_string(i));
    append(names, n);
    std::vector<std::string> reversed(n.rbegin(), n.rend());
    const std::vector<GWFIELD> f = append(data, reversed);
    List merged;
    ASSERT_EQ(GWFieldlistMerge(merged.out(), names, data, BYNAME), 0u);
    const gw::FieldList *r = record(merged);
    // Column0 was appended last to the data, so slot 0 must hold f[499].
    for (uint32_t s = 0; s < 500; ++s) ASSERT_EQ(r->fields[s], f[499 - s]) << s;
}

namespace {

// One row of the map table. Source and target are lists of names in one string, paired by
// position; a failing row has no result to compare.
struct MapCase {
    const char *what;
    const char *source;
    const char *target;
    GWSTATUS status;
    std::vector<std::string> result;  // "target name:source field name"
};

// Commas, semicolons and line breaks separate the names, and blanks around them are dropped, so "
// , " contains no name at all. Source names are looked up without regard to case, but the whole
// name must match: "YY" does not find Y. The same field may be taken twice under different target
// names.
const MapCase kMapCases[] = {
    {"renames and shares", "X, Y", "P, Q", 0, {"P:X", "Q:Y"}},
    {"source names ignore case", "y;x", "first\nsecond", 0, {"first:Y", "second:X"}},
    {"one field twice", "X, X", "A, B", 0, {"A:X", "B:X"}},
    {"counts differ", "X, Y", "P", 12334, {}},
    {"no names", " , ", " ; ", 12306, {}},
    {"missing source name", "X, Z", "P, Q", 12809, {}},
    {"same letters, other length", "X, YY", "P, Q", 12809, {}},
};

void PrintTo(const MapCase &c, std::ostream *os) { *os << c.what; }

class FieldlistMapTable : public FieldlistTest, public ::testing::WithParamInterface<MapCase> {};

}  // namespace

// The source has two records and a third field, W, that no row asks for; its reference count must
// stay at 1 throughout.
TEST_P(FieldlistMapTable, BuildsTheMappedList) {
    const MapCase &c = GetParam();
    List source(2);
    const std::vector<GWFIELD> f = append(source, {"X", "Y", "W"});
    const std::map<GWFIELD, std::string> sourceNames = {{f[0], "X"}, {f[1], "Y"}, {f[2], "W"}};
    GWFIELDLIST mapped = 77;
    const GWSTATUS rc = GWFieldlistMapName(&mapped, source, Name(c.source).get(), Name(c.target).get());
    ASSERT_EQ(rc, c.status) << c.what;
    if (rc != 0) {
        EXPECT_EQ(mapped, 0);
        for (GWFIELD field : f) EXPECT_EQ(refs(field), 1);
        return;
    }
    EXPECT_EQ(slots_of(mapped, sourceNames), c.result) << c.what;
    // The mapped list takes over the record count of its source.
    EXPECT_EQ(GWFieldlistGetRecordCount(mapped), 2);
    // The values are the source's: the same fields, one more reference each.
    for (const auto &[field, n] : sourceNames) {
        // For the row that maps X to both A and B, X is held three times: by the source and by two
        // slots.
        long held = 1;
        for (const std::string &s : c.result) held += s.substr(s.find(':') + 1) == n;
        EXPECT_EQ(refs(field), held) << n;
    }
    EXPECT_EQ(GWFieldlistFree(mapped), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldlistMapTable, ::testing::ValuesIn(kMapCases));

TEST_F(FieldlistMerge, MapChecksItsArguments) {
    List source(1), nameOnly(0);
    append(source, {"X"});
    append(nameOnly, {"X"});
    GWFIELDLIST out = 5;
    EXPECT_EQ(GWFieldlistMap(nullptr, source, Name("X").get()), 12302u);
    EXPECT_EQ(GWFieldlistMap(&out, 9999, Name("X").get()), 12307u);
    EXPECT_EQ(out, 0);
    // A list without fields is refused here with 12310, while a merge gives 12315 for its data
    // list.
    EXPECT_EQ(GWFieldlistMap(&out, nameOnly, Name("X").get()), 12310u);
    EXPECT_EQ(GWFieldlistMap(&out, source, nullptr), 12306u);
    // Map uses the same names on both sides; names may come as a text list.
    Stream list;
    ASSERT_EQ(GWStreamCreate(list.get(), 0, 0, GWSTREAMFMT_TEXTLIST), 0u);
    // The text list asks for "x" while the source has "X".
    ASSERT_EQ(GWTextListInsert(list.get(), 1, Name("x").get()), 0u);
    List mapped;
    ASSERT_EQ(GWFieldlistMap(mapped.out(), source, list.get()), 0u);
    // The mapped slot is spelled as the caller wrote it, not as the source has it, but it refers
    // to the same field.
    EXPECT_EQ(listing(mapped).names, (std::vector<std::string>{"x"}));
    EXPECT_EQ(listing(mapped).fields, listing(source).fields);
}
