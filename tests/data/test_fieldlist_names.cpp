// Fieldlist names: columns per text format, renaming, fetching, lookup and
// the lookup index of long lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "fieldlist_fixture.h"

using namespace fltest;

using FieldlistNames = FieldlistTest;

// Checks how a fieldlist keeps and finds its names. Names are held in columns, one per text
// format, and a column is made when its format is first needed; renames must then reach all of
// them. Lookups ignore case, give the lowest matching slot and count slots from 1. Small hand-made
// lists cover the rules and error codes, and a long list under random edits compares the lookup
// index with a plain scan.
TEST_F(FieldlistNames, LookupIgnoresCaseButNeedsTheSameLength) {
    List l(1);
    // Slots 2 and 4 differ just in case, while slot 3 is longer by one character.
    const std::vector<GWFIELD> f = append(l, {"id", "name", "Name2", "NAME"});
    struct Case {
        const char *probe;
        uint32_t format;
        GWSTATUS status;
        GWINT slot;
    };
    const Case cases[] = {
        {"NAME", VM, 0, 2},     // the first of the equal names
        {"name", VM, 0, 2},
        {"nAmE2", VM, 0, 3},
        {"ID", UC, 0, 1},       // a UCS-2 probe finds the name in a UCS-2 column
        {"nam", VM, 12809, 0},  // the same letters with another length do not match
        {"name ", VM, 12809, 0},
        {"", VM, 12809, 0},
    };
    for (const Case &c : cases) {
        // Both outs start at 55, so a failed lookup is seen to set them to 0.
        GWFIELD field = 55;
        GWINT slot = 55;
        EXPECT_EQ(GWFieldlistLookup(l, Name(c.probe, c.format).get(), &field, &slot), c.status)
            << c.probe;
        EXPECT_EQ(slot, c.slot) << c.probe;
        // Slots count from 1 and the vector from 0, hence the minus one.
        EXPECT_EQ(field, c.slot ? f[c.slot - 1] : 0) << c.probe;
    }
    // A stream with format 0 gets a different code from a missing stream.
    GWSTREAM noFormat{};
    EXPECT_EQ(GWFieldlistLookup(l, &noFormat, nullptr, nullptr), 12300u);
    EXPECT_EQ(GWFieldlistLookup(l, nullptr, nullptr, nullptr), 12306u);
    EXPECT_EQ(GWFieldlistLookup(9999, Name("id").get(), nullptr, nullptr), 12307u);
}

TEST_F(FieldlistNames, NamesCarryNoCaseInEveryColumn) {
    List l(1);
    append(l, {"abc"});
    const GWSTREAM *vm = nullptr, *uc = nullptr;
    ASSERT_EQ(GWFieldlistGetField(l, 1, VM, nullptr, &vm), 0u);
    // Asking for UCS-2 makes a second column out of the first, and the no-case flag must be
    // carried over to it.
    ASSERT_EQ(GWFieldlistGetField(l, 1, UC, nullptr, &uc), 0u);
    EXPECT_EQ(vm->flags & GWSTREAMF_NOCASE, GWSTREAMF_NOCASE);
    EXPECT_EQ(uc->flags & GWSTREAMF_NOCASE, GWSTREAMF_NOCASE);
    EXPECT_EQ(uc->format, UC);
    // Lengths are in bytes: three characters of two bytes each.
    EXPECT_EQ(uc->length, 6u);
}

TEST_F(FieldlistNames, AFirstFormatIsTakenWithoutAConversion) {
    List l(1);
    append(l, {"A"});
    // The appended name came in VMBCS, so that became the first column and nothing had to be
    // converted.
    ASSERT_EQ(record(l)->columns.size(), 1u);
    EXPECT_EQ(record(l)->columns[0].format, VM);
    // Reading a length has a side effect: it adds the column for a format that was not there yet.
    // Asking again for a known format adds none.
    EXPECT_EQ(GWFieldlistGetNameLength(l, UC), 2u);
    EXPECT_EQ(record(l)->columns.size(), 2u);
    EXPECT_EQ(GWFieldlistGetNameLength(l, VM), 1u);
    EXPECT_EQ(record(l)->columns.size(), 2u);
    // The function returns a length and no status, so a bad format or an unknown list shows as 0.
    EXPECT_EQ(GWFieldlistGetNameLength(l, 0), 0u);
    EXPECT_EQ(GWFieldlistGetNameLength(9999, VM), 0u);
}

TEST_F(FieldlistNames, SetNameUpdatesEveryColumn) {
    List l(1);
    append(l, {"A", "B"});
    ASSERT_EQ(GWFieldlistListSetup(l, UC), 0u);  // a second column
    // A single rename given in VMBCS must also change the UCS-2 column, as the two reads below
    // check.
    ASSERT_EQ(GWFieldlistSetName(l, 2, Name("Beta").get()), 0u);
    Stream out;
    EXPECT_EQ(GWFieldlistGetName(l, 2, UC, out.get()), 0u);
    EXPECT_EQ(out.bytes(), ucs2("Beta"));
    EXPECT_EQ(GWFieldlistGetName(l, 2, VM, out.get()), 0u);
    EXPECT_EQ(out.bytes(), "Beta");
    // Listing hands out names from the column set up for it.
    EXPECT_EQ(listing(l).names, (std::vector<std::string>{"A", "Beta"}));
    const GWSTREAM *name = nullptr;
    ASSERT_EQ(GWFieldlistList(l, 1, nullptr, nullptr, nullptr, nullptr, &name), 0u);
    EXPECT_EQ(name->format, UC);
    EXPECT_EQ(GWFieldlistSetName(l, 3, Name("C").get()), 12291u);
    EXPECT_EQ(GWFieldlistSetName(l, 0, Name("C").get()), 12297u);
    EXPECT_EQ(GWFieldlistSetName(l, 1, nullptr), 12306u);
}

// A name that one column cannot hold leaves the slot named as before in
// every column, so lookups in different formats keep agreeing.
TEST_F(FieldlistNames, AFailedRenameChangesNoColumn) {
    // Names that read as numbers can have a number-list column; a name that
    // is no number converts into the VMBCS column but not into that one.
    List l(1);
    append(l, {"1", "2"});
    // Asking for the length adds the number-list column behind the VMBCS one. The order matters:
    // "x" converts into the first column and fails at the second, so an update made column by
    // column would leave them disagreeing.
    ASSERT_GT(GWFieldlistGetNameLength(l, GWSTREAMFMT_NUMBERLIST), 0u);  // VMBCS column first
    const GWSTATUS rc = GWFieldlistSetName(l, 2, Name("x").get());
    EXPECT_NE(rc, 0u);
    Stream out;
    EXPECT_EQ(GWFieldlistGetName(l, 2, VM, out.get()), 0u);
    EXPECT_EQ(out.bytes(), "2");
    // Lookups must still find the old name and not the new one.
    EXPECT_EQ(GWFieldlistLookup(l, Name("2").get(), nullptr, nullptr), 0u);
    EXPECT_EQ(GWFieldlistLookup(l, Name("x").get(), nullptr, nullptr), 12809u);
}

// GWFieldlistGetField counts present fields, not slots. The merged list has A, a gap at B, and C,
// so index 2 gives C and index 3 is past the end even though there are three slots.
TEST_F(FieldlistNames, GetFieldCountsPresentFields) {
    List names(0), data(1);
    append(names, {"A", "B", "C"});
    const std::vector<GWFIELD> f = append(data, {"C", "A"});
    List merged;
    ASSERT_EQ(GWFieldlistMerge(merged.out(), names, data, GWMERGEF_BYNAME | GWMERGEF_FEWERDATA), 0u);
    ASSERT_EQ(GWFieldlistGetCount(merged), 2);
    struct Case {
        uint32_t index;
        GWSTATUS status;
        GWFIELD field;
        const char *name;
    };
    const Case cases[] = {{1, 0, f[1], "A"}, {2, 0, f[0], "C"}, {3, 12291, 0, nullptr}, {0, 12297, 0, nullptr}};
    for (const Case &c : cases) {
        GWFIELD field = 9;
        // Starts as a non-null address, so the null expected after a failure must have been
        // written by the call.
        const GWSTREAM *name = reinterpret_cast<const GWSTREAM *>(&field);
        EXPECT_EQ(GWFieldlistGetField(merged, c.index, VM, &field, &name), c.status);
        EXPECT_EQ(field, c.field);
        if (c.name) EXPECT_EQ(text(name), c.name);
        else EXPECT_EQ(name, nullptr);
    }
    Stream out(VM, "old");
    EXPECT_EQ(GWFieldlistGetName(merged, 3, VM, out.get()), 12291u);
    EXPECT_EQ(out.s.length, 0u);  // emptied on failure
    EXPECT_EQ(GWFieldlistGetName(merged, 1, VM, nullptr), 12808u);
    EXPECT_EQ(GWFieldlistGetField(merged, 1, 0, nullptr, nullptr), 12300u);
}

// Long lists answer lookups through an index; whatever the slots went
// through, every lookup must give what a scan in slot order gives.
TEST_F(FieldlistNames, IndexedLookupsAgreeWithAScan) {
    // The seed is fixed, so a failing step comes up again in the next run.
    std::mt19937 rng(1234);
    List l(1);
    std::vector<std::string> model;  // names in slot order
    // The stems fold to five different words, with 40 numbers or none behind them: 5 * 41 = 205
    // names. The 300 appended at the start must therefore contain duplicates, which tests that the
    // first slot wins.
    auto word = [&] {
        static const char *stems[] = {"id", "Id", "ID", "name", "NAME", "Name", "qty", "price", "x"};
        std::string w = stems[rng() % std::size(stems)];
        if (rng() % 2) w += std::to_string(rng() % 40);
        return w;
    };
    auto fold = [](std::string s) {
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    for (int i = 0; i < 300; ++i) {
        const std::string w = word();
        ASSERT_EQ(GWFieldlistAppend(l, Name(w).get(), GWTYPE_INT, nullptr), 0u);
        model.push_back(w);
    }
    for (int step = 0; step < 600; ++step) {
        const uint32_t n = static_cast<uint32_t>(model.size());
        switch (rng() % 5) {
        case 0: {  // insert anywhere
            // Position n, one past the last name, is included, so inserting can also mean
            // appending.
            const uint32_t at = rng() % (n + 1);
            const std::string w = word();
            ASSERT_EQ(GWFieldlistInsert(l, at + 1, Name(w).get(), GWTYPE_INT, nullptr), 0u);
            model.insert(model.begin() + at, w);
            break;
        }
        case 1:  // remove anywhere
            // Keeps the list from running empty, as the other edits compute rng() % n and would
            // divide by zero.
            if (n > 20) {
                const uint32_t at = rng() % n;
                ASSERT_EQ(GWFieldlistRemove(l, at + 1), 0u);
                model.erase(model.begin() + at);
            }
            break;
        case 2: {  // rename
            const uint32_t at = rng() % n;
            const std::string w = word();
            ASSERT_EQ(GWFieldlistSetName(l, at + 1, Name(w).get()), 0u);
            model[at] = w;
            break;
        }
        case 3: {  // append
            const std::string w = word();
            ASSERT_EQ(GWFieldlistAppend(l, Name(w).get(), GWTYPE_INT, nullptr), 0u);
            model.push_back(w);
            break;
        }
        default: {  // replace
            const uint32_t at = rng() % n;
            const std::string w = word();
            ASSERT_EQ(GWFieldlistReplace(l, at + 1, Name(w).get(), GWTYPE_INT, nullptr), 0u);
            model[at] = w;
        }
        }
        // Lookups follow each edit, so an index left stale by that edit is caught at the step that
        // caused it.
        for (int probe = 0; probe < 3; ++probe) {
            const std::string w = rng() % 4 ? word() : fold(word());
            // About a third of the probes are in UCS-2, which sends them to the other column and
            // its own index.
            const uint32_t format = rng() % 3 ? VM : UC;
            GWINT expected = 0;
            // The scan stops at the first match, the same rule that the index has to follow; 0
            // stands for no match.
            for (size_t s = 0; s < model.size() && !expected; ++s)
                if (fold(model[s]) == fold(w)) expected = static_cast<GWINT>(s + 1);
            GWINT slot = -1;
            const GWSTATUS rc = GWFieldlistLookup(l, Name(w, format).get(), nullptr, &slot);
            ASSERT_EQ(rc, expected ? 0u : 12809u) << w << " at step " << step;
            ASSERT_EQ(slot, expected) << w << " at step " << step;
        }
    }
    // Without this check the test would also pass if lookups had gone on scanning and no index had
    // been built.
    EXPECT_TRUE(record(l)->columns[0].index.valid() || record(l)->columns[1].index.valid());
}
