// Datetime tests run with international settings of their own: US order
// and separators, 12-hour clock, Greenwich without daylight saving unless a
// test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gwapi.h"
#include "plat/plat_state.h"

namespace datetimetest {

// The settings record is packed: its length words are written bytewise.
inline void set_text(char *field, void *length, const char *text) {
    std::memset(field, 0, 11);
    std::strncpy(field, text, 10);
    const uint32_t n = static_cast<uint32_t>(std::strlen(field));
    std::memcpy(length, &n, sizeof n);
}

class DatetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GWSystemInit(0), 0u);
        std::memset(&intl, 0, sizeof intl);
        intl.dateOrder = 1;
        set_text(intl.amString, &intl.amLength, "AM");
        set_text(intl.pmString, &intl.pmLength, "PM");
        set_text(intl.decimalSeparator, &intl.decimalSeparatorLength, ".");
        set_text(intl.dateSeparator, &intl.dateSeparatorLength, "/");
        set_text(intl.timeSeparator, &intl.timeSeparatorLength, ":");
        set_text(intl.thousandSeparator, &intl.thousandSeparatorLength, ",");
        set_text(intl.currencySymbol, &intl.currencySymbolLength, "$");
        apply();
    }
    void TearDown() override {
        gw::intl_free();
        GWSystemTerm();
    }

    void apply() { ASSERT_EQ(GWPlatSetIntlFormat(&intl), 0u); }
    // The platform's zone (internal number, positive west) and DST flag.
    void zone(int32_t number, bool dst) {
        intl.timeZone = number;
        intl.flags = (intl.flags & ~GWINTLF_DST) | (dst ? GWINTLF_DST : 0);
        apply();
    }

    GWINTLFORMAT intl;
};

inline GWDATETIMEPARTS parts(int y, int mo, int d, int h, int mi, int s, int hu, int zone = 0,
                             int dst = 0) {
    return GWDATETIMEPARTS{y, mo, d, -1, h, mi, s, hu, dst, zone};
}

}  // namespace datetimetest
