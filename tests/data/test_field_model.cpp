// A random sequence of field operations checked against a small model of
// what the fields should hold: their types, values, nulls, flags, codes
// and holders.  The sanitizer build runs it for memory errors and leaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "data/field_store.h"
#include "gwapi.h"

namespace {

struct Model {
    int type = 0;
    std::vector<std::optional<GWINT>> values;
    uint32_t flags = 0;
    std::set<GWINT> codes;
    std::multiset<GWFIELDLIST> holders;
};

class FieldModel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GWSystemInit(0), 0u); }
    void TearDown() override { GWSystemTerm(); }

    std::mt19937 rng{20011115};
    std::map<GWFIELD, Model> fields;

    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    GWFIELD any_field() {
        auto it = fields.begin();
        std::advance(it, pick(uint32_t(fields.size())));
        return it->first;
    }

    // Every value of the field against the model.
    void check(GWFIELD h) {
        const Model &m = fields.at(h);
        ASSERT_EQ(GWFieldGetType(h), m.type);
        ASSERT_EQ(GWFieldGetValueCount(h), m.values.size());
        ASSERT_EQ(GWFieldGetFlags(h), m.flags);
        for (uint32_t k = 1; k <= m.values.size(); ++k) {
            GWINT v = -1;
            int isNull = -1;
            ASSERT_EQ(GWFieldGetInt(h, k, &v, &isNull), 0u);
            ASSERT_EQ(isNull, m.values[k - 1] ? 0 : 1) << h << "[" << k << "]";
            ASSERT_EQ(v, m.values[k - 1].value_or(0)) << h << "[" << k << "]";
        }
        for (GWINT c = 1; c <= 4; ++c) ASSERT_EQ(GWFieldLookupVirtualCode(h, c), int(m.codes.count(c)));
    }

    void step() {
        const uint32_t op = fields.empty() ? 0 : pick(12);
        switch (op) {
        case 0: {  // allocate an Int, Float or Text field
            const int types[] = {GWTYPE_INT, GWTYPE_FLOAT, GWTYPE_TEXT};
            Model m;
            m.type = types[pick(3)];
            m.values.resize(1 + pick(6));
            GWFIELD h = 0;
            ASSERT_EQ(GWFieldAlloc(&h, m.type, GWINT(m.values.size())), 0u);
            ASSERT_EQ(fields.count(h), 0u) << "a live handle handed out twice";
            fields[h] = m;
            break;
        }
        case 1: {  // free: only unheld fields go
            const GWFIELD h = any_field();
            ASSERT_EQ(GWFieldFree(h), 0u);
            if (fields[h].holders.empty()) fields.erase(h);
            break;
        }
        case 2: {  // a fieldlist takes a reference
            const GWFIELD h = any_field();
            const GWFIELDLIST l = GWFIELDLIST(1 + pick(4));
            ASSERT_EQ(gw::field_hold(h, l), 0u);
            fields[h].holders.insert(l);
            break;
        }
        case 3: {  // and gives one back (the last one frees the field)
            const GWFIELD h = any_field();
            const GWFIELDLIST l = GWFIELDLIST(1 + pick(4));
            Model &m = fields[h];
            gw::field_release(h, l);
            auto it = m.holders.find(l);
            if (it != m.holders.end()) {
                m.holders.erase(it);
                if (m.holders.empty()) fields.erase(h);
            }
            break;
        }
        case 4:
        case 5: {  // set a value
            const GWFIELD h = any_field();
            Model &m = fields[h];
            const uint32_t k = 1 + pick(uint32_t(m.values.size()));
            const GWINT v = GWINT(pick(2000001)) - 1000000;
            ASSERT_EQ(GWFieldSetInt(h, k, &v), 0u);
            m.values[k - 1] = v;
            break;
        }
        case 6: {  // null a value
            const GWFIELD h = any_field();
            Model &m = fields[h];
            const uint32_t k = 1 + pick(uint32_t(m.values.size()));
            ASSERT_EQ(GWFieldSetNull(h, k, 1), 0u);
            m.values[k - 1].reset();
            break;
        }
        case 7: {  // copy
            const GWFIELD h = any_field();
            GWFIELD c = 0;
            ASSERT_EQ(GWFieldCopy(&c, h), 0u);
            ASSERT_EQ(fields.count(c), 0u);
            Model m = fields[h];
            m.holders.clear();
            fields[c] = m;
            break;
        }
        case 8: {  // convert a run, perhaps within one field
            const GWFIELD d = any_field(), s = pick(3) ? any_field() : d;
            Model &md = fields[d];
            const Model ms = fields[s];  // as it was before the run
            const uint32_t di = 1 + pick(uint32_t(md.values.size()));
            const uint32_t si = 1 + pick(uint32_t(ms.values.size()));
            const uint32_t count = pick(8);
            ASSERT_EQ(GWFieldConvert(d, di, s, si, count), 0u);
            for (uint32_t k = 0; k < count && di + k <= md.values.size() && si + k <= ms.values.size(); ++k)
                md.values[di - 1 + k] = ms.values[si - 1 + k];
            break;
        }
        case 9: {  // flags
            const GWFIELD h = any_field();
            const uint32_t flags = pick(0x1000000) & ~0xF000u;
            ASSERT_EQ(GWFieldSetFlags(h, flags), 0u);
            fields[h].flags = flags;
            break;
        }
        case 10: {  // virtual codes
            const GWFIELD h = any_field();
            const GWINT c = GWINT(pick(5));
            if (pick(2)) {
                ASSERT_EQ(GWFieldSetVirtualCode(h, c), c ? 0u : 12304u);
                if (c) fields[h].codes.insert(c);
            } else {
                ASSERT_EQ(GWFieldClearVirtualCode(h, c), 0u);
                if (c) fields[h].codes.erase(c);
                else fields[h].codes.clear();
            }
            break;
        }
        default:
            check(any_field());
            break;
        }
    }
};

TEST_F(FieldModel, RandomOperationsMatchTheModel) {
    for (int i = 0; i < 20000; ++i) {
        step();
        if (HasFatalFailure()) {
            ADD_FAILURE() << "at step " << i;
            return;
        }
    }
    for (const auto &entry : fields) check(entry.first);
    // Handles the model no longer has are unknown to the store as well.
    size_t live = 0;
    for (GWFIELD h = 1; h < 40000; ++h) live += GWFieldGetType(h) != 0;
    EXPECT_EQ(live, fields.size());
    // Whatever is left, held or not, goes with the store at termination.
}

}  // namespace
