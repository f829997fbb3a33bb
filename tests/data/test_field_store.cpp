// The field store: allocation, handles, freeing, holders and the changed
// hook, flags and what a field reports about itself.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <thread>

#include "data/field_record.h"
#include "data/field_registry.h"
#include "field_fixture.h"
#include "support/memory_limit.h"

namespace {

using namespace fieldtest;

// Before initialisation, calls that return a status answer 1546 and plain queries answer 0. The
// outputs start at nonzero values to show that the failing calls reset them to 0.
TEST(FieldStoreLifecycle, NeedsTheInitialisedRuntime) {
    GWFIELD f = 77;
    EXPECT_EQ(GWFieldAlloc(&f, GWTYPE_INT, 1), 1546u);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(GWFieldFree(1), 1546u);
    EXPECT_EQ(GWFieldSetFlags(1, 0), 1546u);
    EXPECT_EQ(GWFieldGetType(1), 0);
    EXPECT_EQ(GWFieldGetValueCount(1), 0u);
    EXPECT_EQ(GWFieldIsNull(1, 1), 0);
    EXPECT_EQ(GWFieldLookupVirtualCode(1, 0), 0);
    GWINT v = 3;
    EXPECT_EQ(GWFieldGetInt(1, 1, &v, nullptr), 1546u);
    EXPECT_EQ(v, 0);
    GWINT result = 3;
    EXPECT_EQ(GWFieldCompare(1, 1, 2, 1, 1, 0, &result), 1546u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GWFieldConvert(1, 1, 2, 1, 1), 1546u);
}

// The held field a owns text values and a property copied from b, and nothing is released or freed
// before termination. After a new start the handles begin at 1 again, so old handles must not be
// kept across a restart.
TEST(FieldStoreLifecycle, TerminationFreesHeldFieldsAndRestartsTheCounter) {
    ASSERT_EQ(GWSystemInit(0), 0u);
    GWFIELD a = 0, b = 0;
    ASSERT_EQ(GWFieldAlloc(&a, GWTYPE_TEXT, 3), 0u);
    ASSERT_EQ(GWFieldAlloc(&b, GWTYPE_INT, 1), 0u);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ASSERT_EQ(gw::field_hold(a, 5), 0u);
    GWSTREAM name{};
    ASSERT_EQ(GWStreamSet(&name, GWSTREAMFMT_NATIVE, "p", 1), 0u);
    ASSERT_EQ(GWFieldSetProperty(a, &name, b), 0u);
    // The stream belongs to the caller and the field has its own copy of the name, so the buffer
    // can go before the field does.
    GWStreamFreeBuffer(&name);
    // The held field and everything it owns go with the store (the leak
    // checker of the sanitizer build watches this).
    ASSERT_EQ(GWSystemTerm(), 0u);
    EXPECT_EQ(GWFieldGetType(a), 0);
    ASSERT_EQ(GWSystemInit(0), 0u);
    GWFIELD c = 0;
    ASSERT_EQ(GWFieldAlloc(&c, GWTYPE_INT, 1), 0u);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(GWFieldGetType(b), 0);  // handle 2 is not reused by itself
    GWSystemTerm();
}

// Allocation, lookup and freeing must give the same answers when the runtime is started with the
// single-threaded flag.
TEST(FieldStoreLifecycle, SingleThreadedModeWorksWithoutTheLock) {
    ASSERT_EQ(GWSystemInit(GWSYSF_SINGLETHREADED), 0u);
    GWFIELD f = 0;
    ASSERT_EQ(GWFieldAlloc(&f, GWTYPE_FLOAT, 2), 0u);
    EXPECT_EQ(GWFieldGetType(f), GWTYPE_FLOAT);
    EXPECT_EQ(GWFieldFree(f), 0u);
    EXPECT_EQ(GWFieldGetType(f), 0);
    GWSystemTerm();
}

// Adds nothing to FieldTest but a group name. The lifecycle tests above use plain TEST because
// they start and stop the runtime themselves.
class FieldStore : public FieldTest {};

// Types 1 to 9 exist, so 0, 10 and -1 answer 12810. A count below 1 answers 12298, down to
// INT_MIN.
TEST_F(FieldStore, AllocChecksItsArguments) {
    GWFIELD f = 99;
    EXPECT_EQ(GWFieldAlloc(nullptr, GWTYPE_INT, 1), 12302u);
    struct Case {
        int type;
        GWINT count;
        GWSTATUS status;
    } cases[] = {
        {0, 1, 12810}, {10, 1, 12810}, {-1, 1, 12810}, {GWTYPE_INT, 0, 12298},
        {GWTYPE_INT, -1, 12298}, {GWTYPE_NUMERIC, INT_MIN, 12298},
    };
    for (const Case &c : cases) {
        // Set again for each case, so that every refusal has to write the 0 itself.
        f = 99;
        EXPECT_EQ(GWFieldAlloc(&f, c.type, c.count), c.status) << c.type << " " << c.count;
        EXPECT_EQ(f, 0);
    }
}

TEST_F(FieldStore, NewFieldsReportTypeSizeCountAndAllNull) {
    // Indexed by type number, so slot 0 is only a filler: an Int takes 4 bytes and a Float 8.
    const uint32_t sizes[] = {0, 4, 8, 8, 48, 8, 24, 24, 4, 4};
    for (int type = GWTYPE_INT; type <= GWTYPE_CONNECTION; ++type) {
        Field f(type, 3);
        EXPECT_GT(f.h, 0);
        EXPECT_EQ(GWFieldGetType(f), type);
        EXPECT_EQ(GWFieldGetValueCount(f), 3u);
        EXPECT_EQ(GWFieldGetTypeSize(f), sizes[type]);
        EXPECT_EQ(GWFieldGetFlags(f), 0u);
        gw::Field *record = gw::field_find(f);
        ASSERT_NE(record, nullptr);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(record->nulls[i], 1u);
        for (uint32_t w : record->format) EXPECT_EQ(w, 0u);
        // Walks the bytes of all three values, 12 for an Int field, since new values must be zero
        // as well as null.
        for (uint32_t b = 0; b < 3 * sizes[type]; ++b) EXPECT_EQ(record->values[b], 0u);
    }
    EXPECT_EQ(GWFieldGetType(12345), 0);
    EXPECT_EQ(GWFieldGetTypeSize(-1), 0u);
    EXPECT_EQ(GWFieldGetFlags(0), 0u);
}

// Two sizes are worked out, count times the value size and count times 4 for the null words, and
// either can make the call fail. With SIZE_MAX / 4 + 1 one-byte values the first fits but the
// second wraps to 0. The last case comes to 2^63 value bytes, which a 64-bit size_t could still
// hold, so the limit is tighter than plain wrapping.
TEST_F(FieldStore, ArraySizesAreCheckedForOverflow) {
    std::size_t v = 0, n = 0;
    EXPECT_TRUE(gw::field_array_bytes(INT32_MAX, 48, &v, &n));
    // The cast comes first so that the product, about 103 billion, is formed in size_t and not in
    // int, where it would overflow.
    EXPECT_EQ(v, std::size_t(INT32_MAX) * 48);
    EXPECT_EQ(n, std::size_t(INT32_MAX) * 4);
    EXPECT_FALSE(gw::field_array_bytes(SIZE_MAX / 2, 48, &v, &n));
    EXPECT_FALSE(gw::field_array_bytes(SIZE_MAX / 4 + 1, 1, &v, &n));  // the null words wrap
    EXPECT_FALSE(gw::field_array_bytes(uint64_t(1) << 60, 8, &v, &n));
}

TEST_F(FieldStore, AHugeFieldAnswersMemoryNotACrash) {
    if (!gwtest::kAddressSpaceLimitUsable) GTEST_SKIP() << "no address space limit under sanitizers";
    GWFIELD f = 7;
    GWSTATUS rc;
    {
        // The limit of 1 GiB lasts only for this block, so the checks below run with normal memory
        // again. Even at 4 bytes a value the request would need about 8 GiB. Without an active
        // limit the allocation might succeed, hence the assertion.
        gwtest::AddressSpaceLimit limit(std::size_t(1) << 30);
        ASSERT_TRUE(limit.active());
        rc = GWFieldAlloc(&f, GWTYPE_NUMERIC, INT32_MAX);
    }
    EXPECT_EQ(rc, 258u);
    EXPECT_EQ(f, 0);
}

// Moving the counter close to the top makes the wrap happen within a few allocations. After
// 0x7FFFFFFF it goes back to 1 and steps over handles still in use.
TEST_F(FieldStore, HandlesStartAtOneAndWrapPastLiveOnes) {
    Field a(GWTYPE_INT, 1), b(GWTYPE_INT, 1);
    EXPECT_EQ(a.h, 1);
    EXPECT_EQ(b.h, 2);
    gw::field_store_set_next_handle(0x7FFFFFFEu);
    Field c(GWTYPE_INT, 1), d(GWTYPE_INT, 1), e(GWTYPE_INT, 1);
    EXPECT_EQ(c.h, 0x7FFFFFFE);
    EXPECT_EQ(d.h, 0x7FFFFFFF);
    EXPECT_EQ(e.h, 3);  // never 0 or negative; 1 and 2 are live
    // Wrapping again finds the freed handles but skips every live one.
    ASSERT_EQ(GWFieldFree(a), 0u);
    // The wrapper must forget handle 1, because g is about to receive it and a second free would
    // hit the wrong field.
    a.h = 0;
    gw::field_store_set_next_handle(0x7FFFFFFEu);
    Field g(GWTYPE_INT, 1);
    // The search starts at 0x7FFFFFFE, passes it and 0x7FFFFFFF because c and d still live, wraps,
    // and takes the 1 that was just freed.
    EXPECT_EQ(g.h, 1);
    std::set<GWFIELD> live = {b.h, c.h, d.h, e.h, g.h};
    EXPECT_EQ(live.size(), 5u);
    for (GWFIELD h : live) EXPECT_EQ(GWFieldGetType(h), GWTYPE_INT);
}

TEST_F(FieldStore, LookupsNeverAnswerAFieldThatLeftTheStore) {
    GWFIELD a = 0;
    ASSERT_EQ(GWFieldAlloc(&a, GWTYPE_INT, 1), 0u);
    EXPECT_EQ(GWFieldGetType(a), GWTYPE_INT);  // this thread has just looked it up
    // Another thread looks it up, then this one frees it.
    int seen = -1;
    // Joined at once, so the other thread has finished writing seen before it is read here.
    std::thread([&] { seen = GWFieldGetType(a); }).join();
    EXPECT_EQ(seen, GWTYPE_INT);
    ASSERT_EQ(GWFieldFree(a), 0u);
    EXPECT_EQ(GWFieldGetType(a), 0);
    // The handle comes round again for a new field: the new one is found.
    gw::field_store_set_next_handle(uint32_t(a));
    GWFIELD b = 0;
    ASSERT_EQ(GWFieldAlloc(&b, GWTYPE_TEXT, 2), 0u);
    // The checks below mean something only if the new field really has the old handle. Its type
    // and its count of 2 both differ from the old field's, so a stale answer would show.
    ASSERT_EQ(b, a);
    EXPECT_EQ(GWFieldGetType(b), GWTYPE_TEXT);
    EXPECT_EQ(GWFieldGetValueCount(b), 2u);
    GWFieldFree(b);
    EXPECT_EQ(GWFieldGetValueCount(b), 0u);
}

// Each hold adds one reference, even for a list that already holds the field, and needs a release
// of its own. Here the holders are 10, 10 and 11, so one release of each list still leaves one 10.
// Freeing a held field answers 0 but leaves it in place.
TEST_F(FieldStore, FreeIgnoresUnknownAndHeldFields) {
    EXPECT_EQ(GWFieldFree(424242), 0u);
    EXPECT_EQ(GWFieldFree(0), 0u);
    GWFIELD f = 0;
    ASSERT_EQ(GWFieldAlloc(&f, GWTYPE_INT, 2), 0u);
    ASSERT_EQ(gw::field_hold(f, 10), 0u);
    ASSERT_EQ(gw::field_hold(f, 10), 0u);  // one list may hold it twice
    ASSERT_EQ(gw::field_hold(f, 11), 0u);
    EXPECT_EQ(GWFieldFree(f), 0u);
    EXPECT_EQ(GWFieldGetType(f), GWTYPE_INT);  // still usable
    gw::field_release(f, 99);                  // not a holder: ignored
    gw::field_release(f, 10);
    gw::field_release(f, 11);
    EXPECT_EQ(GWFieldGetType(f), GWTYPE_INT);
    gw::field_release(f, 10);  // the last reference frees it
    EXPECT_EQ(GWFieldGetType(f), 0);
    gw::field_release(f, 10);  // unknown by now: ignored
    // Unlike freeing and releasing, holding an unknown handle is an error, since the list would
    // otherwise count on a field that is gone.
    EXPECT_EQ(gw::field_hold(f, 10), 12809u);
}

TEST_F(FieldStore, FlagsKeepTheirHighBitsAndRefuseConflicts) {
    Field f(GWTYPE_TEXT, 1);
    // Each of these sets at least two of the four bits in 0xF000, which exclude one another;
    // 0x8000 alone is accepted below. A refused call leaves the flags as they were.
    for (uint32_t bad : {0x3000u, 0x9000u, 0xA000u, 0xC000u, 0xF000u}) {
        EXPECT_EQ(GWFieldSetFlags(f, bad), 12304u) << std::hex << bad;
        EXPECT_EQ(GWFieldGetFlags(f), 0u);
    }
    EXPECT_EQ(GWFieldSetFlags(f, 0x8000), 0u);
    EXPECT_EQ(GWFieldGetFlags(f), 0x8000u);
    gw::field_find(f)->flags |= 0x5A000000u;  // the runtime's own bits
    EXPECT_EQ(GWFieldSetFlags(f, 0xFF000414u), 0u);
    EXPECT_EQ(GWFieldGetFlags(f), 0x414u);
    // The caller's top byte FF is dropped and the runtime's 5A stays, giving 0x5A000414.
    // GWFieldGetFlags hides that byte and answers 0x414.
    EXPECT_EQ(gw::field_find(f)->flags, 0x5A000414u);
    EXPECT_EQ(GWFieldSetFlags(777, 0), 12809u);
}

// The hook is called once per holder for each real change, in the order the lists took hold. The
// record is cleared between the steps so that each one is counted alone.
TEST_F(FieldStore, DefinitionChangesReachEveryHolder) {
    Field f(GWTYPE_INT, 1), value(GWTYPE_INT, 1);
    ASSERT_EQ(gw::field_hold(f, 3), 0u);
    ASSERT_EQ(gw::field_hold(f, 4), 0u);
    ASSERT_EQ(GWFieldSetFlags(f, 0x10), 0u);
    EXPECT_EQ(changed_holders(), (std::vector<GWFIELDLIST>{3, 4}));
    changed_holders().clear();
    ASSERT_EQ(GWFieldSetVirtualCode(f, 7), 0u);
    ASSERT_EQ(GWFieldSetVirtualCode(f, 7), 0u);  // already there: no change
    ASSERT_EQ(GWFieldClearVirtualCode(f, 8), 0u);  // not there: no change
    ASSERT_EQ(GWFieldClearVirtualCode(f, 0), 0u);
    // Two of the four calls change something: adding 7, and clearing code 0, which removes every
    // code. Each tells lists 3 and 4.
    EXPECT_EQ(changed_holders(), (std::vector<GWFIELDLIST>{3, 4, 3, 4}));
    changed_holders().clear();
    Stream name(GWSTREAMFMT_NATIVE, "n");
    ASSERT_EQ(GWFieldSetProperty(f, &name.s, value), 0u);
    ASSERT_EQ(GWFieldClearProperty(f, &name.s), 0u);
    EXPECT_EQ(changed_holders().size(), 4u);
    // Twenty holders: more than fit the hook's small copy.
    changed_holders().clear();
    for (GWFIELDLIST l = 100; l < 120; ++l) ASSERT_EQ(gw::field_hold(f, l), 0u);
    ASSERT_EQ(GWFieldSetFlags(f, 0), 0u);
    // One change reaches the twenty new lists as well as 3 and 4.
    EXPECT_EQ(changed_holders().size(), 22u);
    for (GWFIELDLIST l = 100; l < 120; ++l) gw::field_release(f, l);
    gw::field_release(f, 3);
    gw::field_release(f, 4);
    f.h = 0;  // freed with its last holder
}

// Code 0 is no code of its own: setting it is refused, looking it up asks whether there are any
// codes, and clearing it removes them all. Listing follows the order of insertion and not of
// value, so INT_MIN comes last.
TEST_F(FieldStore, VirtualCodesAreASetListedInOrder) {
    Field f(GWTYPE_INT, 1);
    EXPECT_EQ(GWFieldSetVirtualCode(f, 0), 12304u);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 0), 0);
    GWINT code = 5;
    EXPECT_EQ(GWFieldListVirtualCode(f, 1, &code), 12290u);
    EXPECT_EQ(code, 0);
    const GWINT codes[] = {0x00050000, -3, 17, 0x7FFFFFFF, INT_MIN};
    for (GWINT c : codes) ASSERT_EQ(GWFieldSetVirtualCode(f, c), 0u);
    // Setting -3 again neither adds a second entry nor moves the first, as the listing below
    // shows.
    ASSERT_EQ(GWFieldSetVirtualCode(f, -3), 0u);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 0), 1);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 17), 1);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 18), 0);
    // Type 1 fetches the first code and 2 each following one, until 12290 marks the end and resets
    // the output.
    int type = 1;
    for (GWINT c : codes) {
        ASSERT_EQ(GWFieldListVirtualCode(f, type, &code), 0u);
        EXPECT_EQ(code, c);
        type = 2;
    }
    EXPECT_EQ(GWFieldListVirtualCode(f, 2, &code), 12290u);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(GWFieldListVirtualCode(f, 3, &code), 12292u);
    EXPECT_EQ(GWFieldListVirtualCode(f, 0, &code), 12292u);
    ASSERT_EQ(GWFieldClearVirtualCode(f, 17), 0u);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 17), 0);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, -3), 1);
    ASSERT_EQ(GWFieldClearVirtualCode(f, 0), 0u);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 0), 0);
    EXPECT_EQ(GWFieldClearVirtualCode(999, 1), 12809u);
    EXPECT_EQ(GWFieldListVirtualCode(999, 1, &code), 12809u);
    EXPECT_EQ(GWFieldLookupVirtualCode(999, 0), 0);
    // A thousand codes on one field show that the set grows well beyond the handful used above.
    for (GWINT c = 1; c <= 1000; ++c) ASSERT_EQ(GWFieldSetVirtualCode(f, c), 0u);
    EXPECT_EQ(GWFieldLookupVirtualCode(f, 1000), 1);
}

}  // namespace
