// Fieldlists: allocation, counts, sequence numbers and the slot operations.
#include <gtest/gtest.h>

#include "fieldlist_fixture.h"

using namespace fltest;

// A plain TEST that makes no GWSystemInit call, because it needs the library uninitialised. A
// failing alloc still writes its output: h goes from 7 to 0.
TEST(FieldlistUninitialised, AnswersNotInitialised) {
    GWFIELDLIST h = 7;
    EXPECT_EQ(GWFieldlistAlloc(&h, 1, 0), 1546u);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(GWFieldlistFree(1), 1546u);
    // The two getters fail differently. This one answers 0, as for an empty list, while the record
    // count getter returns the status number 1546 itself, which a caller could take for a count.
    EXPECT_EQ(GWFieldlistGetCount(1), 0);
    EXPECT_EQ(GWFieldlistGetRecordCount(1), 1546);
    EXPECT_EQ(GWFieldlistGetSequence(1), 1546u);
    EXPECT_EQ(GWFieldlistAppend(1, Name("A").get(), GWTYPE_INT, nullptr), 1546u);
}

using FieldlistSlots = FieldlistTest;

TEST_F(FieldlistSlots, AllocChecksItsArguments) {
    EXPECT_EQ(GWFieldlistAlloc(nullptr, 1, 0), 12302u);
    // Starting from 5 makes the later check meaningful: the refused record count of -1 must also
    // reset the handle to 0.
    GWFIELDLIST h = 5;
    EXPECT_EQ(GWFieldlistAlloc(&h, -1, 0), 12298u);
    EXPECT_EQ(h, 0);
    List a(3), b(0);
    EXPECT_GT(a.h, 0);
    EXPECT_NE(a.h, b.h);
    EXPECT_EQ(GWFieldlistGetRecordCount(a), 3);
    EXPECT_EQ(GWFieldlistGetRecordCount(b), 0);
    EXPECT_EQ(GWFieldlistGetCount(a), 0);
    // With the library running, an unknown handle is an error only for the free. The getters
    // answer 0, so their result cannot tell an unknown list from an empty one.
    EXPECT_EQ(GWFieldlistFree(9999), 12307u);
    EXPECT_EQ(GWFieldlistGetRecordCount(9999), 0);
    EXPECT_EQ(GWFieldlistGetCount(9999), 0);
    EXPECT_EQ(GWFieldlistGetSequence(9999), 0u);
}

// A list with record count 0 makes no fields: an append succeeds and hands back field 0, yet the
// slot gets a name, counts, and is numbered from 1 like any other.
TEST_F(FieldlistSlots, NameOnlyListsKeepNamesAlone) {
    List names(0);
    GWFIELD f = 77;
    EXPECT_EQ(GWFieldlistAppend(names, Name("A").get(), GWTYPE_INT, &f), 0u);
    EXPECT_EQ(f, 0);
    append(names, {"B", "C"});
    EXPECT_EQ(GWFieldlistGetCount(names), 3);
    EXPECT_EQ(GWFieldlistGetRecordCount(names), 0);
    const Listing l = listing(names);
    EXPECT_EQ(l.names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(l.fields, (std::vector<GWFIELD>{0, 0, 0}));
    EXPECT_EQ(l.slots, (std::vector<GWINT>{1, 2, 3}));
    List data(1);
    GWFIELD d = append(data, {"X"})[0];
    // A real field cannot enter such a list, even at a valid index and with a name.
    EXPECT_EQ(GWFieldlistIncludeField(names, 1, d, Name("X").get()), 12310u);
}

// Capacity starts at 20 and doubles while it is below 100, then grows by 100 at a time: 20, 40,
// 80, 160, 260, 360. Since 80 still doubles, the sequence passes 100 without stopping there.
TEST_F(FieldlistSlots, CapacityDoublesToOneHundredThenGrowsByHundreds) {
    List l(1);
    struct Step {
        uint32_t slots, capacity;
    };
    // The pairs sit on the edges: 20 slots still fit in 20, the 21st forces 40; 160 fit in 160,
    // the 161st forces 260.
    const Step steps[] = {{20, 20}, {21, 40}, {40, 40}, {41, 80}, {81, 160}, {160, 160}, {161, 260},
                          {261, 360}};
    // Carried across the steps, so each one appends only the difference. Going from 41 to 81 slots
    // adds 40 fields to the same list.
    uint32_t have = 0;
    for (const Step &s : steps) {
        for (; have < s.slots; ++have)
            ASSERT_EQ(GWFieldlistAppend(l, Name("F" + std::to_string(have)).get(), GWTYPE_INT, nullptr), 0u);
        EXPECT_EQ(record(l)->capacity, s.capacity) << s.slots << " slots";
    }
    EXPECT_EQ(GWFieldlistGetCount(l), 261);
}

TEST_F(FieldlistSlots, InsertPlacesAndChecksTheIndex) {
    List l(2);
    append(l, {"A", "C"});
    struct Case {
        uint32_t index;
        GWSTATUS status;
    };
    // The cases share one list and depend on their order. With A and C present, index 4 is past
    // the last allowed place, 3. After B goes in at 2 there are three slots, so the same index 4
    // now appends D. With four slots, 5 would be the last allowed, so 6 fails.
    const Case cases[] = {{0, 12297}, {4, 12291}, {2, 0}, {4, 0}, {6, 12291}};
    const char *names[] = {"x", "x", "B", "D", "x"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Preset to 99 so that a failed insert is seen to write 0 rather than leave the output
        // alone.
        GWFIELD f = 99;
        EXPECT_EQ(GWFieldlistInsert(l, cases[i].index, Name(names[i]).get(), GWTYPE_TEXT, &f),
                  cases[i].status)
            << i;
        if (cases[i].status == 0) {
            EXPECT_EQ(GWFieldGetType(f), GWTYPE_TEXT);
            EXPECT_EQ(GWFieldGetValueCount(f), 2u);
        } else {
            EXPECT_EQ(f, 0);
        }
    }
    EXPECT_EQ(listing(l).names, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(GWFieldlistInsert(l, 1, nullptr, GWTYPE_INT, nullptr), 12306u);
    // The name and index are valid here, so the status comes from type 10 alone. The count below
    // shows that neither refused call left a slot behind.
    EXPECT_EQ(GWFieldlistInsert(l, 1, Name("E").get(), 10, nullptr), 12810u);
    EXPECT_EQ(GWFieldlistGetCount(l), 4);
    GWSTREAM zeroFormat{};
    EXPECT_EQ(GWFieldlistAppend(l, &zeroFormat, GWTYPE_INT, nullptr), 12300u);
}

// The list's default flags go to every new field whatever its type, so even the integer field
// carries the truncate flag.
TEST_F(FieldlistSlots, NewFieldsTakeTheDefaultFlags) {
    List l(3, GWFIELDF_TRUNCATE | GWFIELDF_KEY);
    const GWFIELD text = append(l, {"T"}, GWTYPE_TEXT)[0];
    const GWFIELD number = append(l, {"N"}, GWTYPE_INT)[0];
    EXPECT_EQ(GWFieldGetFlags(text), GWFIELDF_TRUNCATE | GWFIELDF_KEY);
    EXPECT_EQ(GWFieldGetFlags(number), GWFIELDF_TRUNCATE | GWFIELDF_KEY);
    // Value streams of a truncating text field truncate, without a maximum.
    for (uint32_t i = 1; i <= 3; ++i) {
        void *value = nullptr;
        ASSERT_EQ(GWFieldGetBuffer(text, i, &value, nullptr), 0u);
        EXPECT_EQ(static_cast<GWSTREAM *>(value)->flags & GWSTREAMF_TRUNCATE, GWSTREAMF_TRUNCATE);
        EXPECT_EQ(static_cast<GWSTREAM *>(value)->maxLength, 0u);
    }
    // These default flags are rejected when a field is to be made with them: the append answers
    // 12304 and adds no slot.
    List bad(1, 0x3000);
    EXPECT_EQ(GWFieldlistAppend(bad, Name("X").get(), GWTYPE_INT, nullptr), 12304u);
    EXPECT_EQ(GWFieldlistGetCount(bad), 0);
}

// Replace accepts only existing slots, so index 3 fails on a list of two, where an insert would
// append. The three refused calls come first to show that the old field is given up only once the
// replacement succeeds.
TEST_F(FieldlistSlots, ReplaceReleasesTheOldField) {
    List l(1);
    const std::vector<GWFIELD> f = append(l, {"A", "B"});
    GWFIELD fresh = 0;
    EXPECT_EQ(GWFieldlistReplace(l, 3, Name("C").get(), GWTYPE_FLOAT, &fresh), 12291u);
    EXPECT_EQ(GWFieldlistReplace(l, 0, Name("C").get(), GWTYPE_FLOAT, &fresh), 12297u);
    EXPECT_EQ(GWFieldlistReplace(l, 2, Name("C").get(), 0, &fresh), 12810u);
    EXPECT_EQ(refs(f[1]), 1);  // a failed replace keeps the old field
    EXPECT_EQ(GWFieldlistReplace(l, 2, Name("C").get(), GWTYPE_FLOAT, &fresh), 0u);
    EXPECT_EQ(GWFieldGetType(fresh), GWTYPE_FLOAT);
    // refs gives -1 for a field that no longer exists. This slot was its only holder, so the
    // replace freed it.
    EXPECT_EQ(refs(f[1]), -1);
    const Listing got = listing(l);
    EXPECT_EQ(got.names, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(got.fields, (std::vector<GWFIELD>{f[0], fresh}));
}

TEST_F(FieldlistSlots, RemoveReleasesAndMovesLaterSlotsDown) {
    List l(1);
    const std::vector<GWFIELD> f = append(l, {"A", "B", "C"});
    EXPECT_EQ(GWFieldlistRemove(l, 0), 12297u);
    // One past the end is refused here, unlike for an insert, since there is no slot 4 to remove.
    EXPECT_EQ(GWFieldlistRemove(l, 4), 12291u);
    EXPECT_EQ(GWFieldlistRemove(l, 2), 0u);
    EXPECT_EQ(refs(f[1]), -1);
    const Listing got = listing(l);
    EXPECT_EQ(got.names, (std::vector<std::string>{"A", "C"}));
    // Slot numbers are positions, not identities: C was slot 3 and is now slot 2, so a number kept
    // from before a removal may name another field.
    EXPECT_EQ(got.slots, (std::vector<GWINT>{1, 2}));
}

TEST_F(FieldlistSlots, IncludeSharesTheFieldByReference) {
    List a(2), b(2);
    GWFIELD own = 0;
    ASSERT_EQ(GWFieldAlloc(&own, GWTYPE_INT, 2), 0u);
    const GWINT seven = 7;
    ASSERT_EQ(GWFieldSetInt(own, 1, &seven), 0u);
    EXPECT_EQ(GWFieldlistIncludeField(a, 1, own, Name("X").get()), 0u);
    EXPECT_EQ(GWFieldlistIncludeField(b, 1, own, Name("Y").get()), 0u);
    // Only the lists count: a newly allocated field has 0 references, and each include adds one.
    // The caller's own handle adds none, so the field goes with the last list that holds it.
    EXPECT_EQ(refs(own), 2);
    GWFieldFree(own);  // held: nothing happens
    EXPECT_EQ(refs(own), 2);
    GWINT got = 0;
    EXPECT_EQ(GWFieldGetInt(own, 1, &got, nullptr), 0u);
    EXPECT_EQ(got, 7);  // the values stay untouched
    EXPECT_EQ(GWFieldlistFree(a), 0u);
    // The list was freed by hand, so the wrapper must not go on carrying its handle.
    a.h = 0;
    EXPECT_EQ(refs(own), 1);
    EXPECT_EQ(GWFieldlistFree(b), 0u);
    b.h = 0;
    EXPECT_EQ(refs(own), -1);
}

TEST_F(FieldlistSlots, IncludeRefusesWhatItCannotPlace) {
    List l(2);
    append(l, {"A"});
    GWFIELD three = 0;
    ASSERT_EQ(GWFieldAlloc(&three, GWTYPE_INT, 3), 0u);
    struct Case {
        uint32_t index;
        GWFIELD field;
        bool name;
        GWSTATUS status;
    };
    // The field with three values is wrong for this list in each case that uses it, so the
    // expected statuses also fix which check wins: a bad index or a missing name is reported
    // before the value count. With one slot, 2 is the last index allowed, hence 12291 for 3.
    const Case cases[] = {
        {1, three, true, 12548},  // value count 3 against record count 2
        {1, 424242, true, 12809}, // an unknown field is refused, not passed over
        {0, three, true, 12297},
        {3, three, true, 12291},
        {1, three, false, 12306},
    };
    for (const Case &c : cases) {
        // The temporary Name lives until the end of the whole expression, which covers the call.
        // Storing the pointer in a variable first would let it outlive its owner.
        EXPECT_EQ(GWFieldlistIncludeField(l, c.index, c.field, c.name ? Name("N").get() : nullptr),
                  c.status);
        EXPECT_EQ(GWFieldlistGetCount(l), 1);
    }
    // A refused include takes no reference, so the field still belongs to the caller, who has to
    // free it.
    EXPECT_EQ(refs(three), 0);
    GWFieldFree(three);
    EXPECT_EQ(refs(three), -1);
}

TEST_F(FieldlistSlots, ListWalksTheSlotsAndStops) {
    List l(1);
    const std::vector<GWFIELD> f = append(l, {"A", "B"}, GWTYPE_DATETIME);
    ASSERT_EQ(GWFieldSetFlags(f[1], GWFIELDF_KEY), 0u);
    GWFIELD field;
    GWINT slot, type;
    uint32_t flags;
    const GWSTREAM *name;
    // The second argument steers a walk and is not a slot number: 1 starts at the first slot, 2
    // moves to the next, and 3 is refused. That is why the same call with 2 first gives slot 2 and
    // then 12290, with every output cleared.
    EXPECT_EQ(GWFieldlistList(l, 3, &field, &slot, &type, &flags, &name), 12292u);
    EXPECT_EQ(GWFieldlistList(l, 1, &field, &slot, &type, &flags, &name), 0u);
    EXPECT_EQ(field, f[0]);
    EXPECT_EQ(type, GWTYPE_DATETIME);
    EXPECT_EQ(text(name), "A");
    EXPECT_EQ(GWFieldlistList(l, 2, &field, &slot, &type, &flags, &name), 0u);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(flags, GWFIELDF_KEY);
    EXPECT_EQ(GWFieldlistList(l, 2, &field, &slot, &type, &flags, &name), 12290u);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(name, nullptr);
    // Passing 1 starts again after the end was reached, and outputs the caller does not want may
    // be null.
    EXPECT_EQ(GWFieldlistList(l, 1, nullptr, &slot, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(slot, 1);
}

TEST_F(FieldlistSlots, SequenceMovesOnDefinitionChangesOnly) {
    List l(2), other(2);
    const GWFIELD f = append(l, {"A"})[0];
    const uint32_t first = GWFieldlistGetSequence(l);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(GWFieldlistGetSequence(l), first);
    // Values and formats do not count as changes.
    const GWINT three = 3;
    ASSERT_EQ(GWFieldSetInt(f, 1, &three), 0u);
    ASSERT_EQ(GWFieldSetFormatNumber(f, 0, 4, 0, 0), 0u);
    EXPECT_EQ(GWFieldlistGetSequence(l), first);
    // Flags, codes and properties of a member do.
    uint32_t last = first;
    // Compares with the last value seen and then stores the new one, so each call covers only what
    // happened since the previous call. It asks for growth, not mere difference. Calling it twice
    // after one change gives true, then false.
    auto moved = [&] {
        const uint32_t now = GWFieldlistGetSequence(l);
        const bool grew = now > last;
        last = now;
        return grew;
    };
    ASSERT_EQ(GWFieldSetFlags(f, GWFIELDF_NOSELECT), 0u);
    EXPECT_TRUE(moved());
    ASSERT_EQ(GWFieldSetVirtualCode(f, 5), 0u);
    EXPECT_TRUE(moved());
    GWFIELD value = 0;
    ASSERT_EQ(GWFieldAlloc(&value, GWTYPE_INT, 1), 0u);
    ASSERT_EQ(GWFieldSetProperty(f, Name("P").get(), value), 0u);
    GWFieldFree(value);
    EXPECT_TRUE(moved());
    EXPECT_FALSE(moved());
    // So do slot and name changes, and another list's changes do not.
    append(other, {"Z"});
    EXPECT_FALSE(moved());
    append(l, {"B"});
    EXPECT_TRUE(moved());
    ASSERT_EQ(GWFieldlistSetName(l, 2, Name("C").get()), 0u);
    EXPECT_TRUE(moved());
    ASSERT_EQ(GWFieldlistRemove(l, 2), 0u);
    EXPECT_TRUE(moved());
}

// The copy is a new field sized by the list, so a source with four values is accepted by a list of
// two records, where including it by reference would fail on the count.
TEST_F(FieldlistSlots, CopyFieldTakesTheDefinitionNotTheValues) {
    List l(2);
    append(l, {"A"});
    GWFIELD source = 0;
    ASSERT_EQ(GWFieldAlloc(&source, GWTYPE_NUMERIC, 4), 0u);
    ASSERT_EQ(GWFieldSetFlags(source, GWFIELDF_KEY | GWFIELDF_NOINSERT), 0u);
    ASSERT_EQ(GWFieldSetVirtualCode(source, 0x30001), 0u);
    ASSERT_EQ(GWFieldSetVirtualCode(source, 0x30002), 0u);
    GWFIELD value = 0;
    ASSERT_EQ(GWFieldAlloc(&value, GWTYPE_INT, 1), 0u);
    ASSERT_EQ(GWFieldSetProperty(source, Name("Label").get(), value), 0u);
    // The caller's value field is released before the copy is made, and the lookup below still
    // finds the property with its type.
    GWFieldFree(value);
    ASSERT_EQ(GWFieldSetFormatNumber(source, 1, 12, 9, 2), 0u);

    GWFIELD made = 0;
    EXPECT_EQ(GWFieldlistCopyField(l, 1, 424242, Name("C").get(), &made), 12809u);
    EXPECT_EQ(GWFieldlistCopyField(l, 3, source, Name("C").get(), &made), 12291u);
    EXPECT_EQ(GWFieldlistCopyField(l, 1, source, Name("C").get(), &made), 0u);
    EXPECT_EQ(GWFieldGetType(made), GWTYPE_NUMERIC);
    EXPECT_EQ(GWFieldGetValueCount(made), 2u);
    EXPECT_EQ(GWFieldGetFlags(made), GWFIELDF_KEY | GWFIELDF_NOINSERT);
    EXPECT_EQ(GWFieldLookupVirtualCode(made, 0x30001), 1);
    EXPECT_EQ(GWFieldLookupVirtualCode(made, 0x30002), 1);
    int type = 0;
    EXPECT_EQ(GWFieldLookupProperty(made, Name("Label").get(), &type), 1);
    EXPECT_EQ(type, GWTYPE_INT);
    uint32_t flags = 0, length = 0;
    GWINT precision = 0, scale = 0;
    EXPECT_EQ(GWFieldGetFormatNumber(made, &flags, &length, &precision, &scale), 0u);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(precision, 9);
    EXPECT_EQ(scale, 2);
    for (uint32_t i = 1; i <= 2; ++i) {
        // The new values are null, yet each buffer already carries the precision 9 taken from the
        // source's format.
        EXPECT_EQ(GWFieldIsNull(made, i), 1);
        void *value = nullptr;
        ASSERT_EQ(GWFieldGetBuffer(made, i, &value, nullptr), 0u);
        EXPECT_EQ(static_cast<const GWNUMERIC *>(value)->precision, 9);
    }
    // A text source gives its stream format; a truncating one truncating streams.
    GWFIELD text = 0;
    ASSERT_EQ(GWFieldAlloc(&text, GWTYPE_TEXT, 1), 0u);
    ASSERT_EQ(GWFieldSetFlags(text, GWFIELDF_TRUNCATE), 0u);
    ASSERT_EQ(GWFieldSetFormatStream(text, 0, 8, GWSTREAMFMT_UNICODE), 0u);
    // Index 3 is valid only because the earlier copy went in at 1 and moved A to slot 2; T
    // therefore lands at the end, giving C, A, T.
    ASSERT_EQ(GWFieldlistCopyField(l, 3, text, Name("T").get(), &made), 0u);
    for (uint32_t i = 1; i <= 2; ++i) {
        void *value = nullptr;
        ASSERT_EQ(GWFieldGetBuffer(made, i, &value, nullptr), 0u);
        const GWSTREAM *v = static_cast<const GWSTREAM *>(value);
        EXPECT_EQ(v->maxLength, 8u);
        EXPECT_EQ(v->format, GWSTREAMFMT_UNICODE);
        EXPECT_EQ(v->flags & GWSTREAMF_TRUNCATE, GWSTREAMF_TRUNCATE);
    }
    GWFieldFree(text);
    EXPECT_EQ(listing(l).names, (std::vector<std::string>{"C", "A", "T"}));
    GWFieldFree(source);
}
