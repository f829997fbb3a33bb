/*
 * Checks reading datetimes from text and writing them as text under the international settings for
 * date order, separators, clock and decimal mark. parse and format each wrap one direction with a
 * stream record that releases itself, and the tables compare the resulting parts or bytes. Tests
 * that need other settings edit the fixture's intl record and then call apply before the next
 * conversion. The platform's zone also matters, since text carries none of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/datetime_fixture.h"
#include "data/stream_fixture.h"
#include "gwapi.h"
#include "plat/plat_state.h"

namespace {

using datetimetest::DatetimeTest;
using datetimetest::set_text;
using streamtest::Stream;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The parts stay zero when the status is not 0.
struct Parsed {
    GWSTATUS status;
    GWDATETIMEPARTS parts;
    bool hasDate, hasTime;
};

Parsed parse(const std::string &text, uint32_t format = GWSTREAMFMT_VMBCS) {
    Stream s(format, text);
    // Neither starting value is kNone, so hasDate and hasTime turn false only when the parser
    // itself marked that half absent.
    GWDATETIME dt{1, 2};
    Parsed out{};
    out.status = GWDatetimeFromStream(&dt, s.get());
    out.hasDate = dt.date != kNone;
    out.hasTime = dt.ticks != kNone;
    if (out.status == 0) {
        // The flag makes an absent date read as 0/0/0 instead of -1 in the year.
        EXPECT_EQ(GWDatetimeGetParts(&dt, GWDTF_ZERODATE, &out.parts), 0u);
    }
    return out;
}

std::string format(const GWDATETIME &dt, uint32_t format = GWSTREAMFMT_VMBCS) {
    Stream s;
    EXPECT_EQ(GWStreamFromDatetime(s.get(), &dt, format), 0u);
    // The bytes are taken by length, so UCS-2 text is compared whole in spite of its zero bytes.
    return s.bytes();
}

// Missing pieces are filled in: a month and year alone mean day 1, and a day and month alone take
// the year 2000. Decimals count by position and stop at hundredths, so .5 is 50 and .005 is 0,
// while after a colon 07 is simply 7. 12 AM is hour 0 and 12 PM hour 12.
TEST_F(DatetimeTest, ParsesTheDateAndTimeForms) {
    struct Case {
        const char *text;
        int y, mo, d;  // 0: no date
        int h, mi, s, hu;  // h -1: no time
    } cases[] = {
        {"01/15/2001 10:30 PM", 2001, 1, 15, 22, 30, 0, 0},
        {"1-15-2001", 2001, 1, 15, -1, 0, 0, 0},
        {"1/15-01", 2001, 1, 15, -1, 0, 0, 0},
        {"10:30", 0, 0, 0, 10, 30, 0, 0},
        {"12:05 am", 0, 0, 0, 0, 5, 0, 0},
        {"12:05 PM", 0, 0, 0, 12, 5, 0, 0},
        {"23:59:59.99", 0, 0, 0, 23, 59, 59, 99},
        {"10:20:30.5", 0, 0, 0, 10, 20, 30, 50},    // tenths by position
        {"10:20:30.005", 0, 0, 0, 10, 20, 30, 0},
        {"10:20:30:07", 0, 0, 0, 10, 20, 30, 7},
        {"10:30 1/15/2001", 2001, 1, 15, 10, 30, 0, 0},
        {"January 2001", 2001, 1, 1, -1, 0, 0, 0},
        {"15 Jan", 2000, 1, 15, -1, 0, 0, 0},
        {"January 15, 2001", 2001, 1, 15, -1, 0, 0, 0},
        {"Sept. 3 2001", 2001, 9, 3, -1, 0, 0, 0},
        {"15 January 2001 10:30", 2001, 1, 15, 10, 30, 0, 0},
        {"3 March 10:30", 2000, 3, 3, 10, 30, 0, 0},  // the number before ':' is the time
        {"  \t01/02/49", 2049, 1, 2, -1, 0, 0, 0},
        {"01/02/50", 1950, 1, 2, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.text);
        ASSERT_EQ(p.status, 0u) << c.text;
        EXPECT_EQ(p.hasDate, c.y != 0) << c.text;
        EXPECT_EQ(p.hasTime, c.h != -1) << c.text;
        if (c.y) {
            EXPECT_EQ(p.parts.gwYear, c.y) << c.text;
            EXPECT_EQ(p.parts.gwMonth, c.mo) << c.text;
            EXPECT_EQ(p.parts.gwDay, c.d) << c.text;
        }
        if (c.h != -1) {
            EXPECT_EQ(p.parts.gwHour, c.h) << c.text;
            EXPECT_EQ(p.parts.gwMinute, c.mi) << c.text;
            EXPECT_EQ(p.parts.gwSecond, c.s) << c.text;
            EXPECT_EQ(p.parts.gwHundredth, c.hu) << c.text;
        }
    }
}

// Large numbers must be caught before they wrap: 4294969297 is 2^32 + 2001 and would pass as the
// year 2001 in 32 bits. An hour needs its minutes, so "10 PM" is refused, and so are dates in the
// gap of September 1752.
TEST_F(DatetimeTest, RefusesTextThatIsNoDatetime) {
    for (const char *text : {"", "   ", "10 PM", "hello", "12/25/", "1//2001", "13/01/2001",
                             "02/30/2001", "10:", "24:00", "10:60", "10:30:61", "10:30:15.",
                             "01/15/-1", "10:-1", "1/1/4294969297", "1/1/99999", "99999999999:00",
                             "09/10/1752", "15 Foo 2001"}) {
        EXPECT_EQ(parse(text).status, 12807u) << '"' << text << '"';
    }
    GWDATETIME dt;
    EXPECT_EQ(GWDatetimeFromStream(&dt, nullptr), 12807u);
    // A failed read still marks the date absent in the caller's record.
    EXPECT_EQ(dt.date, kNone);
    Stream s(GWSTREAMFMT_VMBCS, "10:30");
    EXPECT_EQ(GWDatetimeFromStream(nullptr, s.get()), 12807u);
}

TEST_F(DatetimeTest, ParsingFollowsTheSettings) {
    // Order 2 puts the day first and 3 the year; the tests above read the month first.
    intl.dateOrder = 2;
    intl.dateSeparatorLength = set_text(intl.dateSeparator, ".");
    intl.timeSeparatorLength = set_text(intl.timeSeparator, "h");
    intl.decimalSeparatorLength = set_text(intl.decimalSeparator, ",");
    intl.pmLength = set_text(intl.pmString, "");  // an empty PM never matches
    apply();
    Parsed p = parse("15.01.2001 10h30h15,5");
    ASSERT_EQ(p.status, 0u);
    EXPECT_EQ(p.parts.gwDay, 15);
    EXPECT_EQ(p.parts.gwMonth, 1);
    EXPECT_EQ(p.parts.gwHour, 10);
    EXPECT_EQ(p.parts.gwMinute, 30);
    EXPECT_EQ(p.parts.gwHundredth, 50);
    // The colon still works although the time separator is now "h", and further down the slash
    // still works although the date separator is a point.
    p = parse("10:30");
    ASSERT_EQ(p.status, 0u);
    EXPECT_EQ(p.parts.gwHour, 10);

    intl.dateOrder = 3;
    apply();
    p = parse("2001/01/15");
    ASSERT_EQ(p.status, 0u);
    EXPECT_EQ(p.parts.gwYear, 2001);
    EXPECT_EQ(p.parts.gwDay, 15);

    // A date is in the platform's zone: one hour east here.
    zone(-1, false);
    GWDATETIME dt;
    Stream s(GWSTREAMFMT_VMBCS, "2001/01/15 10:00");
    ASSERT_EQ(GWDatetimeFromStream(&dt, s.get()), 0u);
    // 10:00 one hour east is 09:00 Greenwich, 9 * 360000 ticks.
    EXPECT_EQ(dt.ticks, 3240000u);

    // Without settings both directions answer 532. This comes last because no text can be read or
    // written after it.
    gw::intl_free();
    EXPECT_EQ(parse("10:30").status, 532u);
    Stream out;
    EXPECT_EQ(GWStreamFromDatetime(out.get(), &dt, GWSTREAMFMT_VMBCS), 532u);
}

TEST_F(DatetimeTest, FormatsByTheSettings) {
    GWDATETIMEPARTS p = datetimetest::parts(2001, 1, 15, 13, 5, 9, 0);
    GWDATETIME dt;
    ASSERT_EQ(GWDatetimeSetParts(&dt, &p, 0), 0u);
    EXPECT_EQ(format(dt), "01/15/2001 01:05:09 PM");
    GWDATETIME dateOnly = dt, timeOnly = dt;
    dateOnly.ticks = kNone;
    timeOnly.date = kNone;
    EXPECT_EQ(format(dateOnly), "01/15/2001");
    EXPECT_EQ(format(timeOnly), "01:05:09 PM");
    // The 12-hour clock shows hour 0 as 12 AM. Hundredths are written only when they are not zero,
    // so the one tick past noon adds ".01".
    GWDATETIME midnight{0, kNone}, noon{4320000 + 1, kNone};
    EXPECT_EQ(format(midnight), "12:00:00 AM");
    EXPECT_EQ(format(noon), "12:00:00.01 PM");
    EXPECT_EQ(format(dt, GWSTREAMFMT_UNICODE), streamtest::ucs2("01/15/2001 01:05:09 PM"));

    intl.dateOrder = 2;
    // The 24-hour flag also drops the AM or PM text.
    intl.flags |= GWINTLF_24HOUR;
    intl.dateSeparatorLength = set_text(intl.dateSeparator, ".");
    apply();
    EXPECT_EQ(format(dt), "15.01.2001 13:05:09");
    intl.dateOrder = 3;
    apply();
    EXPECT_EQ(format(dt), "2001.01.15 13:05:09");

    // What is written reads back.
    const Parsed back = parse(format(dt));
    ASSERT_EQ(back.status, 0u);
    EXPECT_EQ(back.parts.gwHour, 13);
    EXPECT_EQ(back.parts.gwDay, 15);

    Stream s;
    EXPECT_EQ(GWStreamFromDatetime(nullptr, &dt, GWSTREAMFMT_VMBCS), 12808u);
    EXPECT_EQ(GWStreamFromDatetime(s.get(), &dt, 0), 12300u);
    EXPECT_EQ(GWStreamFromDatetime(s.get(), nullptr, GWSTREAMFMT_VMBCS), 12807u);
    // Day 5 lies long before year 1, so it has no calendar date to write and is refused like a
    // null record.
    GWDATETIME early{0, 5};
    EXPECT_EQ(GWStreamFromDatetime(s.get(), &early, GWSTREAMFMT_VMBCS), 12807u);
}

}  // namespace
