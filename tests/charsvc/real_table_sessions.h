// Sessions on the compiler's table file for the tests of comparison and
// conversion, and UCS-2 text written from char16_t literals.
#pragma once

#ifdef XSTXT_REAL_TABLE

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charsvc_fixture.h"
#include "xstxt.h"

namespace tlbtest {

// UCS-2 text with its terminator, as the library receives it.
inline std::u16string u16(const char16_t *text) { return std::u16string(text); }

class RealTableSessions : public ::testing::Test {
protected:
    xsTXTAnchorBlock *anchor_ = nullptr;
    std::vector<xsTXTStrSession *> sessions_;

    void SetUp() override { ASSERT_EQ(init_path(XSTXT_REAL_TABLE, anchor_), 0u); }
    void TearDown() override {
        for (xsTXTStrSession *s : sessions_) xsTXTCloseStrSession(s);
        if (anchor_) xsTXTExit(&anchor_);
    }

    // A session closed by the fixture; null (and a test failure) when it
    // does not open.
    xsTXTStrSession *session(uint16_t csid, uint8_t group = 1, const char *locale = "USen") {
        xsTXTStrSession *s = nullptr;
        const XSTXTSTATUS status = xsTXTOpenStrSession(&s, XSTXT_LOCALE_PAIR, locale, csid, group, nullptr, anchor_);
        EXPECT_EQ(status, 0u) << "csid " << csid << " group " << int(group);
        if (s) sessions_.push_back(s);
        return s;
    }
};

}  // namespace tlbtest

#endif  // XSTXT_REAL_TABLE
