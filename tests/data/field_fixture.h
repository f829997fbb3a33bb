// Helpers for the field tests: an initialised runtime, fields that free
// themselves, and a changed hook that records the holders it is told of.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/field_store.h"
#include "gwapi.h"
#include "stream_fixture.h"

namespace fieldtest {

using streamtest::Stream;

// A field freed at the end of its scope.
struct Field {
    GWFIELD h = 0;
    Field() = default;
    Field(int type, GWINT count) { EXPECT_EQ(GWFieldAlloc(&h, type, count), 0u); }
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;
    ~Field() {
        if (h) GWFieldFree(h);
    }
    operator GWFIELD() const { return h; }
};

// The holders the changed hook was called for, in order.
inline std::vector<GWFIELDLIST> &changed_holders() {
    static std::vector<GWFIELDLIST> seen;
    return seen;
}
inline void record_changed(GWFIELDLIST holder) { changed_holders().push_back(holder); }

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GWSystemInit(0), 0u);
        changed_holders().clear();
        gw::field_set_changed_hook(record_changed);
    }
    void TearDown() override {
        gw::field_set_changed_hook(nullptr);
        GWSystemTerm();
    }
};

}  // namespace fieldtest
