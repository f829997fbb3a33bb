// Field properties and whole-field copies.
#include <gtest/gtest.h>

#include <string>

#include "data/field_record.h"
#include "data/field_registry.h"
#include "field_fixture.h"

namespace {

using namespace fieldtest;

// The helpers read and write the record behind a handle, so what these tests prove rests on
// allocation, lookup and the property calls, not on the typed getters and setters.
class FieldProperty : public FieldTest {
protected:
    // A one-value Int field holding `v` (set through the record, so these
    // tests do not depend on the typed setters).
    static GWFIELD int_field(GWINT v) {
        GWFIELD h = 0;
        EXPECT_EQ(GWFieldAlloc(&h, GWTYPE_INT, 1), 0u);
        gw::Field *f = gw::field_find(h);
        *static_cast<GWINT *>(gw::value_at(f, 1)) = v;
        // A new field starts with every value null, so the mark must be cleared by hand after a
        // raw write. The null marks count from 0 while value_at counts from 1, so both lines mean
        // the first value.
        f->nulls[0] = 0;
        return h;
    }
    // Answers -1 for an unknown handle after recording the failure, so the test goes on without
    // reading through a null record.
    static GWINT int_of(GWFIELD h) {
        gw::Field *f = gw::field_find(h);
        EXPECT_NE(f, nullptr);
        return f ? *static_cast<GWINT *>(gw::value_at(f, 1)) : -1;
    }
};

// A null pointer and an all-zero stream both count as no name. Setting and clearing need a name
// and answer 12555 without one. Reading without a name only asks whether the field has a property
// at all: 12555 before "Width" is set, 0 afterwards.
TEST_F(FieldProperty, NoNameMeansAnyPropertyOrNone) {
    Field f(GWTYPE_TEXT, 1);
    Field v(GWTYPE_INT, 1);
    GWSTREAM zero{};
    // Starts at 9 so that the 0 below shows the failed call wrote to it.
    GWFIELD out = 9;
    EXPECT_EQ(GWFieldGetProperty(f, nullptr, &out), 12555u);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(GWFieldLookupProperty(f, &zero, nullptr), 0);
    EXPECT_EQ(GWFieldSetProperty(f, nullptr, v), 12555u);
    EXPECT_EQ(GWFieldSetProperty(f, &zero, v), 12555u);
    EXPECT_EQ(GWFieldClearProperty(f, &zero), 12555u);
    Stream name(GWSTREAMFMT_NATIVE, "Width");
    ASSERT_EQ(GWFieldSetProperty(f, &name.s, v), 0u);
    EXPECT_EQ(GWFieldGetProperty(f, &zero, &out), 0u);
    EXPECT_EQ(out, 0);  // no name hands nothing out
    EXPECT_EQ(GWFieldLookupProperty(f, nullptr, nullptr), 1);
    // An empty name with a format is a name, and not this one.
    Stream empty(GWSTREAMFMT_NATIVE, "");
    EXPECT_EQ(GWFieldGetProperty(f, &empty.s, &out), 12555u);
}

TEST_F(FieldProperty, ValuesGoInAndComeOutAsCopies) {
    Field f(GWTYPE_TEXT, 2);
    GWFIELD v = int_field(41);
    Stream name(GWSTREAMFMT_NATIVE, "Width");
    ASSERT_EQ(GWFieldSetProperty(f, &name.s, v), 0u);
    // Changing or freeing the caller's field does not touch the property.
    *static_cast<GWINT *>(gw::value_at(gw::field_find(v), 1)) = 0;
    ASSERT_EQ(GWFieldFree(v), 0u);

    GWFIELD got = 0;
    ASSERT_EQ(GWFieldGetProperty(f, &name.s, &got), 0u);
    ASSERT_GT(got, 0);
    EXPECT_EQ(int_of(got), 41);
    *static_cast<GWINT *>(gw::value_at(gw::field_find(got), 1)) = 5;  // change the copy
    GWFIELD again = 0;
    ASSERT_EQ(GWFieldGetProperty(f, &name.s, &again), 0u);
    // Each get hands out a new field owned by the caller, so the two handles differ, the change to
    // the first does not show in the second, and both must be freed.
    EXPECT_NE(again, got);
    EXPECT_EQ(int_of(again), 41);
    GWFieldFree(got);
    GWFieldFree(again);

    int type = -1;
    EXPECT_EQ(GWFieldLookupProperty(f, &name.s, &type), 1);
    EXPECT_EQ(type, GWTYPE_INT);
    Stream other(GWSTREAMFMT_NATIVE, "Height");
    EXPECT_EQ(GWFieldLookupProperty(f, &other.s, &type), 0);
    // A failed lookup also resets the type, which still held GWTYPE_INT from the call before.
    EXPECT_EQ(type, 0);
    EXPECT_EQ(GWFieldGetProperty(f, &other.s, &got), 12555u);
    // With no place for the handle the call only says whether the property exists, and there is no
    // copy to free.
    EXPECT_EQ(GWFieldGetProperty(f, &name.s, nullptr), 0u);
    EXPECT_EQ(GWFieldGetProperty(4711, &name.s, &got), 12809u);
    EXPECT_EQ(GWFieldLookupProperty(4711, &name.s, &type), 0);
}

// The property is stored under a native name and found with a UCS-2 one, so names are compared as
// text and not by their raw bytes.
TEST_F(FieldProperty, NamesMatchAcrossFormats) {
    Field f(GWTYPE_INT, 1);
    GWFIELD v = int_field(3);
    Stream name(GWSTREAMFMT_NATIVE, "Scale");
    ASSERT_EQ(GWFieldSetProperty(f, &name.s, v), 0u);
    Stream ucs(GWSTREAMFMT_UNICODE, streamtest::ucs2("Scale"));
    int type = 0;
    EXPECT_EQ(GWFieldLookupProperty(f, &ucs.s, &type), 1);
    EXPECT_EQ(type, GWTYPE_INT);
    GWFieldFree(v);
}

// Three Int properties a, b and c are set, then b is replaced by a Float field. The listing shows
// that b keeps its second place, and after b is cleared c follows a directly.
TEST_F(FieldProperty, SettingAgainReplacesAndClearingMovesLaterOnesUp) {
    Field f(GWTYPE_INT, 1);
    const char *names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        Stream n(GWSTREAMFMT_NATIVE, names[i]);
        GWFIELD v = int_field(i + 1);
        ASSERT_EQ(GWFieldSetProperty(f, &n.s, v), 0u);
        GWFieldFree(v);
    }
    Stream b(GWSTREAMFMT_NATIVE, "b");
    GWFIELD v = 0;
    ASSERT_EQ(GWFieldAlloc(&v, GWTYPE_FLOAT, 2), 0u);
    ASSERT_EQ(GWFieldSetProperty(f, &b.s, v), 0u);
    GWFieldFree(v);
    int type = 0;
    EXPECT_EQ(GWFieldLookupProperty(f, &b.s, &type), 1);
    EXPECT_EQ(type, GWTYPE_FLOAT);

    // Listing: names copied into the caller's stream, values handed out.
    std::string listed;
    Stream name;
    GWFIELD value = 0;
    // Type 1 asks for the first property and 2 for the one after the last listed. The loop has no
    // condition of its own: status 12290 ends it, and any other failure leaves the test through
    // the assertion.
    for (int type = 1;; type = 2) {
        const GWSTATUS rc = GWFieldListProperty(f, type, &name.s, &value);
        if (rc == 12290u) break;
        ASSERT_EQ(rc, 0u);
        listed += name.bytes() + std::to_string(GWFieldGetType(value));
        GWFieldFree(value);
    }
    // Each name is followed by its value's type number, so "b2" is the Float replacement between
    // two Int values. Running off the end also resets the value handle and the name's length.
    EXPECT_EQ(listed, "a1b2c1");
    EXPECT_EQ(value, 0);
    EXPECT_EQ(name.s.length, 0u);
    EXPECT_EQ(GWFieldListProperty(f, 7, &name.s, &value), 12292u);

    ASSERT_EQ(GWFieldClearProperty(f, &b.s), 0u);
    EXPECT_EQ(GWFieldClearProperty(f, &b.s), 12555u);
    listed.clear();
    // Type 1 starts the listing afresh after the earlier one ran to its end. The null value
    // pointer means that only names are wanted, so no handles have to be freed here.
    ASSERT_EQ(GWFieldListProperty(f, 1, &name.s, nullptr), 0u);
    listed += name.bytes();
    ASSERT_EQ(GWFieldListProperty(f, 2, &name.s, nullptr), 0u);
    listed += name.bytes();
    EXPECT_EQ(GWFieldListProperty(f, 2, &name.s, nullptr), 12290u);
    EXPECT_EQ(listed, "ac");
}

// Setting a property stores a copy of the value field, so a field used as its own property makes
// no cycle. The second set copies f while it already carries "self", which is why the field read
// back has that property too.
TEST_F(FieldProperty, AFieldMayBeItsOwnProperty) {
    Field f(GWTYPE_INT, 1);
    Stream n(GWSTREAMFMT_NATIVE, "self");
    ASSERT_EQ(GWFieldSetProperty(f, &n.s, f), 0u);
    ASSERT_EQ(GWFieldSetProperty(f, &n.s, f), 0u);  // replaced by a copy that has one itself
    GWFIELD got = 0;
    ASSERT_EQ(GWFieldGetProperty(f, &n.s, &got), 0u);
    EXPECT_EQ(GWFieldLookupProperty(got, &n.s, nullptr), 1);
    GWFieldFree(got);
    EXPECT_EQ(GWFieldSetProperty(f, &n.s, 31337), 12809u);
}

TEST_F(FieldProperty, CopyTakesEverythingButTheHolders) {
    Field f(GWTYPE_INT, 3);
    ASSERT_EQ(GWFieldSetFlags(f, 0x414), 0u);
    ASSERT_EQ(GWFieldSetVirtualCode(f, 9), 0u);
    ASSERT_EQ(GWFieldSetVirtualCode(f, -9), 0u);
    Stream n(GWSTREAMFMT_NATIVE, "p");
    GWFIELD v = int_field(12);
    ASSERT_EQ(GWFieldSetProperty(f, &n.s, v), 0u);
    GWFieldFree(v);
    gw::Field *rec = gw::field_find(f);
    rec->format[2] = 10;
    rec->format[3] = 2;
    *static_cast<GWINT *>(gw::value_at(rec, 2)) = 77;
    // Only value 2 of the three stops being null, so the copy must reproduce a mixture: marks 1
    // and 0 for the first two values.
    rec->nulls[1] = 0;
    // The holder is there to be left out: the copy must come back with no references although its
    // source has one.
    ASSERT_EQ(gw::field_hold(f, 50), 0u);

    GWFIELD copy = 5;
    EXPECT_EQ(GWFieldCopy(nullptr, f), 12302u);
    EXPECT_EQ(GWFieldCopy(&copy, 999), 12809u);
    // The failed copy from an unknown handle overwrote the 5 with 0.
    EXPECT_EQ(copy, 0);
    ASSERT_EQ(GWFieldCopy(&copy, f), 0u);
    EXPECT_NE(copy, f.h);
    gw::Field *c = gw::field_find(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, GWTYPE_INT);
    EXPECT_EQ(c->count, 3u);
    EXPECT_EQ(GWFieldGetFlags(copy), 0x414u);
    EXPECT_EQ(c->format[2], 10u);
    EXPECT_EQ(c->format[3], 2u);
    EXPECT_EQ(GWFieldLookupVirtualCode(copy, -9), 1);
    GWFIELD pv = 0;
    ASSERT_EQ(GWFieldGetProperty(copy, &n.s, &pv), 0u);
    EXPECT_EQ(int_of(pv), 12);
    GWFieldFree(pv);
    EXPECT_EQ(c->nulls[0], 1u);
    EXPECT_EQ(c->nulls[1], 0u);
    EXPECT_EQ(*static_cast<GWINT *>(gw::value_at(c, 2)), 77);
    EXPECT_EQ(c->refs, 0u);
    // Having no holders, the copy goes at once, which the type of 0 on the next line confirms.
    EXPECT_EQ(GWFieldFree(copy), 0u);
    EXPECT_EQ(GWFieldGetType(copy), 0);
    // List 50 is the only holder, so this release frees the field, and the wrapper has to forget
    // the handle afterwards.
    gw::field_release(f, 50);
    f.h = 0;
}

// A text value is a stream whose record points to a separate buffer. Copying the value bytes alone
// would leave both fields pointing at one buffer, so the test compares the pointers and then
// rewrites the source.
TEST_F(FieldProperty, CopiedTextValuesHaveBuffersOfTheirOwn) {
    Field f(GWTYPE_TEXT, 2);
    gw::Field *rec = gw::field_find(f);
    ASSERT_EQ(GWStreamSet(gw::stream_at(rec, 1), GWSTREAMFMT_NATIVE, "hello", 5), 0u);
    rec->nulls[0] = 0;
    GWFIELD copy = 0;
    ASSERT_EQ(GWFieldCopy(&copy, f), 0u);
    gw::Field *c = gw::field_find(copy);
    GWSTREAM *s = gw::stream_at(c, 1);
    ASSERT_EQ(s->length, 5u);
    EXPECT_NE(s->buffer, gw::stream_at(rec, 1)->buffer);
    EXPECT_EQ(std::string(s->buffer, 5), "hello");
    // A buffer shared with the source would show this change in the copy, which must still read
    // "hello".
    ASSERT_EQ(GWStreamSet(gw::stream_at(rec, 1), GWSTREAMFMT_NATIVE, "x", 1), 0u);
    EXPECT_EQ(std::string(s->buffer, 5), "hello");
    EXPECT_EQ(gw::stream_at(c, 2)->buffer, nullptr);  // never created, still zero-filled
    GWFieldFree(copy);
}

}  // namespace
