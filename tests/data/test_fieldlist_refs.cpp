// Reference counting of shared fields: random operations over several
// lists that share fields, checked after every step against a model that
// counts each field's slots.  Run under AddressSanitizer this also shows
// that no field is used after it is freed and none is leaked.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "fieldlist_fixture.h"

using namespace fltest;

namespace {

constexpr GWINT kRecords = 2;

struct ModelList {
    GWFIELDLIST handle;
    std::vector<GWFIELD> slots;  // 0: an empty slot of a merge result
    std::vector<std::string> names;
};

class RefModel {
public:
    explicit RefModel(unsigned seed) : rng_(seed) {}

    void step();
    void check() const;
    void free_all();

    std::vector<ModelList> lists;
    std::set<GWFIELD> loose;  // allocated here, never placed in a list
    std::set<GWFIELD> held;   // placed in a list at least once
    std::map<std::string, int> done;

private:
    uint32_t pick(size_t n) { return static_cast<uint32_t>(rng_() % n); }
    std::string fresh_name() { return "N" + std::to_string(names_++); }
    ModelList *some_list() { return lists.empty() ? nullptr : &lists[pick(lists.size())]; }
    void adopt(const ModelList &l) {
        for (GWFIELD f : l.slots)
            if (f) held.insert(f);
    }
    // Reads a new list back from the store as the model's starting point.
    ModelList read(GWFIELDLIST h) {
        const gw::FieldList *r = record(h);
        ModelList m{h, r->fields, {}};
        for (uint32_t s = 0; s < r->slotCount; ++s) m.names.push_back(text(&r->columns[0].names[s]));
        return m;
    }

    std::mt19937 rng_;
    unsigned names_ = 0;
};

void RefModel::step() {
    ModelList *l = some_list();
    const uint32_t op = pick(11);
    if (!l || op == 0) {
        GWFIELDLIST h = 0;
        ASSERT_EQ(GWFieldlistAlloc(&h, kRecords, 0), 0u);
        lists.push_back({h, {}, {}});
        ++done["alloc"];
        return;
    }
    switch (op) {
    case 1: {
        GWFIELD f = 0;
        const std::string n = fresh_name();
        ASSERT_EQ(GWFieldlistAppend(l->handle, Name(n).get(), GWTYPE_TEXT, &f), 0u);
        l->slots.push_back(f);
        l->names.push_back(n);
        held.insert(f);
        ++done["append"];
        break;
    }
    case 2: {  // include a field from anywhere: another list, this one, or a loose one
        GWFIELD f = 0;
        if (pick(3) == 0) {
            ASSERT_EQ(GWFieldAlloc(&f, GWTYPE_INT, kRecords), 0u);
        } else {
            const ModelList *from = &lists[pick(lists.size())];
            for (GWFIELD g : from->slots)
                if (g && pick(2)) f = g;
            if (!f) return;
        }
        const uint32_t at = pick(l->slots.size() + 1);
        const std::string n = fresh_name();
        ASSERT_EQ(GWFieldlistIncludeField(l->handle, at + 1, f, Name(n).get()), 0u);
        l->slots.insert(l->slots.begin() + at, f);
        l->names.insert(l->names.begin() + at, n);
        held.insert(f);
        ++done["include"];
        break;
    }
    case 3:
        if (l->slots.empty()) return;
        {
            const uint32_t at = pick(l->slots.size());
            ASSERT_EQ(GWFieldlistRemove(l->handle, at + 1), 0u);
            l->slots.erase(l->slots.begin() + at);
            l->names.erase(l->names.begin() + at);
            ++done["remove"];
        }
        break;
    case 4:
        if (l->slots.empty()) return;
        {
            const uint32_t at = pick(l->slots.size());
            GWFIELD f = 0;
            const std::string n = fresh_name();
            ASSERT_EQ(GWFieldlistReplace(l->handle, at + 1, Name(n).get(), GWTYPE_FLOAT, &f), 0u);
            l->slots[at] = f;
            l->names[at] = n;
            held.insert(f);
            ++done["replace"];
        }
        break;
    case 5:
    case 6: {
        GWFIELDLIST h = 0;
        const bool byRef = op == 5;
        ASSERT_EQ(byRef ? GWFieldlistCopyRef(&h, l->handle) : GWFieldlistCopy(&h, l->handle), 0u);
        ModelList copy = read(h);
        ASSERT_EQ(copy.names, l->names);
        for (size_t s = 0; s < l->slots.size(); ++s) {
            ASSERT_EQ(copy.slots[s] == 0, l->slots[s] == 0);
            if (l->slots[s]) {
                ASSERT_EQ(copy.slots[s] == l->slots[s], byRef);
            }
        }
        adopt(copy);
        lists.push_back(copy);
        ++done[byRef ? "copyref" : "copy"];
        break;
    }
    case 7: {  // merge by position, any counts accepted
        const ModelList &names = lists[pick(lists.size())];
        const ModelList &data = *l;
        GWFIELDLIST h = 0;
        ASSERT_EQ(GWFieldlistMerge(&h, names.handle, data.handle,
                                   GWMERGEF_MOREDATA | GWMERGEF_FEWERDATA), 0u);
        // What placing by position gives: in order, or into the filled slots
        // of the names list when either list has empty slots.
        std::vector<GWFIELD> present, expected;
        for (GWFIELD f : data.slots)
            if (f) present.push_back(f);
        const bool gaps = std::count(names.slots.begin(), names.slots.end(), 0) ||
                          std::count(data.slots.begin(), data.slots.end(), 0);
        if (!gaps) {
            expected.assign(present.begin(), present.begin() + std::min(present.size(), names.slots.size()));
        } else {
            size_t next = 0;
            for (GWFIELD n : names.slots) expected.push_back(n && next < present.size() ? present[next++] : 0);
        }
        ModelList merged = read(h);
        ASSERT_EQ(merged.slots, expected);
        lists.push_back(merged);
        ++done["merge"];
        break;
    }
    case 8: {  // map up to three present slots under new names
        std::vector<size_t> present;
        for (size_t s = 0; s < l->slots.size(); ++s)
            if (l->slots[s]) present.push_back(s);
        if (present.empty()) return;
        std::string from, to;
        std::vector<GWFIELD> expected;
        std::vector<std::string> targets;
        for (int i = 0, n = 1 + static_cast<int>(pick(3)); i < n; ++i) {
            const size_t s = present[pick(present.size())];
            targets.push_back(fresh_name());
            from += (i ? ", " : "") + l->names[s];
            to += (i ? "; " : "") + targets.back();
            expected.push_back(l->slots[s]);
        }
        GWFIELDLIST h = 0;
        ASSERT_EQ(GWFieldlistMapName(&h, l->handle, Name(from).get(), Name(to).get()), 0u);
        ModelList mapped = read(h);
        ASSERT_EQ(mapped.slots, expected);
        ASSERT_EQ(mapped.names, targets);
        lists.push_back(mapped);
        ++done["map"];
        break;
    }
    case 9: {  // a loose field, freed at once or later
        GWFIELD f = 0;
        ASSERT_EQ(GWFieldAlloc(&f, GWTYPE_INT, pick(4) ? kRecords : kRecords + 1), 0u);
        if (GWFieldGetValueCount(f) != static_cast<uint32_t>(kRecords)) {
            ASSERT_EQ(GWFieldlistIncludeField(l->handle, 1, f, Name("bad").get()), 12548u);
        }
        loose.insert(f);
        ++done["loose"];
        break;
    }
    default: {  // free a list, or try to free a held field
        if (pick(3) == 0 && !l->slots.empty()) {
            const GWFIELD f = l->slots[pick(l->slots.size())];
            if (f) {
                ASSERT_EQ(GWFieldFree(f), 0u);  // held: nothing happens
            }
            ++done["free field"];
            break;
        }
        ASSERT_EQ(GWFieldlistFree(l->handle), 0u);
        lists.erase(lists.begin() + (l - lists.data()));
        ++done["free"];
    }
    }
}

void RefModel::check() const {
    std::map<GWFIELD, long> count;
    for (const ModelList &l : lists) {
        const gw::FieldList *r = record(l.handle);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->fields, l.slots);
        ASSERT_EQ(r->missing, static_cast<uint32_t>(std::count(l.slots.begin(), l.slots.end(), 0)));
        for (GWFIELD f : l.slots)
            if (f) ++count[f];
    }
    for (GWFIELD f : held) {
        // A field that was placed lives exactly while some list holds it.
        const auto it = count.find(f);
        ASSERT_EQ(refs(f), it == count.end() ? -1 : it->second) << "field " << f;
    }
    for (GWFIELD f : loose)
        if (!held.count(f)) {
            ASSERT_EQ(refs(f), 0) << "loose field " << f;
        }
}

void RefModel::free_all() {
    for (const ModelList &l : lists) EXPECT_EQ(GWFieldlistFree(l.handle), 0u);
    lists.clear();
    for (GWFIELD f : loose) GWFieldFree(f);
    for (GWFIELD f : held) EXPECT_EQ(refs(f), -1) << f;
    for (GWFIELD f : loose) EXPECT_EQ(refs(f), -1) << f;
}

}  // namespace

using FieldlistRefs = FieldlistTest;

TEST_F(FieldlistRefs, RandomOperationsKeepTheCountsOfTheModel) {
    for (unsigned seed : {1u, 2u}) {
        RefModel m(seed);
        for (int i = 0; i < 1200; ++i) {
            ASSERT_NO_FATAL_FAILURE(m.step()) << "seed " << seed << " step " << i;
            ASSERT_NO_FATAL_FAILURE(m.check()) << "seed " << seed << " step " << i;
        }
        for (const char *op : {"alloc", "append", "include", "remove", "replace", "copyref", "copy",
                               "merge", "map", "free"})
            EXPECT_GT(m.done[op], 10) << op << ", seed " << seed;
        m.free_all();
    }
}

TEST_F(FieldlistRefs, AFieldHeldTwiceByOneListIsReleasedCleanly) {
    List l(1);
    const GWFIELD f = append(l, {"A"})[0];
    ASSERT_EQ(GWFieldlistIncludeField(l, 2, f, Name("B").get()), 0u);
    EXPECT_EQ(refs(f), 2);
    ASSERT_EQ(GWFieldlistRemove(l, 1), 0u);
    EXPECT_EQ(refs(f), 1);
    ASSERT_EQ(GWFieldSetFlags(f, GWFIELDF_KEY), 0u);  // still a holder: marks the list
    ASSERT_EQ(GWFieldlistRemove(l, 1), 0u);
    EXPECT_EQ(refs(f), -1);
}

// Termination frees the lists first, then what fields remain, whatever
// their references; the leak checker sees the rest.
TEST(FieldlistTermination, FreesListsBeforeFields) {
    ASSERT_EQ(GWSystemInit(0), 0u);
    GWFIELDLIST a = 0, b = 0;
    ASSERT_EQ(GWFieldlistAlloc(&a, 3, 0), 0u);
    ASSERT_EQ(GWFieldlistAlloc(&b, 3, 0), 0u);
    const std::vector<GWFIELD> f = append(a, {"A", "B"}, GWTYPE_TEXT);
    ASSERT_EQ(GWFieldlistIncludeField(b, 1, f[0], Name("A").get()), 0u);
    GWFIELD loose = 0;
    ASSERT_EQ(GWFieldAlloc(&loose, GWTYPE_BINARY, 2), 0u);
    EXPECT_EQ(GWSystemTerm(), 0u);
    ASSERT_EQ(GWSystemInit(0), 0u);
    GWFIELDLIST again = 0;
    ASSERT_EQ(GWFieldlistAlloc(&again, 1, 0), 0u);
    EXPECT_EQ(again, 1);  // the counter starts over
    EXPECT_EQ(refs(f[0]), -1);
    EXPECT_EQ(GWSystemTerm(), 0u);
}
