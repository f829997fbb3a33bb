// Helpers for the fieldlist tests: an initialised runtime, names from
// ASCII, lists built from name vectors, and what a list holds read back
// through the interface.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/field_registry.h"
#include "data/fieldlist_store.h"
#include "gwapi.h"
#include "stream_fixture.h"

namespace fltest {

using streamtest::Stream;
using streamtest::ucs2;

constexpr uint32_t VM = GWSTREAMFMT_VMBCS;
constexpr uint32_t UC = GWSTREAMFMT_UNICODE;

// A name stream of `format` holding ASCII text (UCS-2 code units for UC).
struct Name : Stream {
    explicit Name(const std::string &text, uint32_t format = VM)
        : Stream(format, format == UC ? ucs2(text) : text) {}
};

// A list freed at the end of its scope unless released.
struct List {
    GWFIELDLIST h = 0;
    List() = default;
    explicit List(GWINT records, uint32_t flags = 0) {
        EXPECT_EQ(GWFieldlistAlloc(&h, records, flags), 0u);
    }
    List(const List &) = delete;
    List &operator=(const List &) = delete;
    ~List() {
        if (h) GWFieldlistFree(h);
    }
    operator GWFIELDLIST() const { return h; }
    GWFIELDLIST *out() { return &h; }
};

// Appends fields of `type` named by `names`; the new fields in order.
inline std::vector<GWFIELD> append(GWFIELDLIST list, const std::vector<std::string> &names,
                                   int type = GWTYPE_INT) {
    std::vector<GWFIELD> fields;
    for (const std::string &n : names) {
        GWFIELD f = 0;
        EXPECT_EQ(GWFieldlistAppend(list, Name(n).get(), type, &f), 0u) << n;
        fields.push_back(f);
    }
    return fields;
}

// Text of a name stream in VMBCS (or the UCS-2 code units' low bytes).
inline std::string text(const GWSTREAM *s) {
    if (!s || !s->buffer) return "";
    if (s->format != UC) return std::string(s->buffer, s->length);
    std::string out;
    for (uint32_t i = 0; i + 1 < s->length; i += 2) out += s->buffer[i];
    return out;
}

// Every slot as GWFieldlistList shows it: "name" per listed slot, with
// the field handles and 1-based slot indexes alongside.
struct Listing {
    std::vector<std::string> names;
    std::vector<GWFIELD> fields;
    std::vector<GWINT> slots;
};
inline Listing listing(GWFIELDLIST list) {
    Listing out;
    GWFIELD f;
    GWINT slot, type;
    uint32_t flags;
    const GWSTREAM *name;
    for (int t = 1; GWFieldlistList(list, t, &f, &slot, &type, &flags, &name) == 0; t = 2) {
        out.names.push_back(text(name));
        out.fields.push_back(f);
        out.slots.push_back(slot);
    }
    return out;
}

// The internal record of a list (null when unknown).
inline gw::FieldList *record(GWFIELDLIST list) { return gw::fieldlist_find(list); }

// The number of fieldlist references a field carries; -1 when the field
// does not exist (any more).
inline long refs(GWFIELD field) {
    const gw::Field *f = gw::field_find(field);
    return f ? static_cast<long>(f->refs) : -1;
}

class FieldlistTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GWSystemInit(0), 0u); }
    void TearDown() override { GWSystemTerm(); }
};

}  // namespace fltest
