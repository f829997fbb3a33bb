/*
 * Checks packed datetime records: building them from calendar parts, reading them back, comparing,
 * subtracting and adjusting them. A record keeps the Greenwich day number in the low 24 bits of
 * date, zone bits above it, and the time in ticks as hundredths of a second; all bits set in a
 * field marks that half as absent. Tests build records with make or at_julian, then look at the
 * raw fields or read the parts back, so a zone shift is seen from both sides. Expected values come
 * from tables, from a calendar counted day by day and from the C library's local time.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <climits>
#include <string>

#include "data/datetime_fixture.h"
#include "gwapi.h"

namespace {

using datetimetest::DatetimeTest;
using datetimetest::parts;

// Stands for an absent date or an absent time, and is also what GWDatetimeGetJulian answers for a
// record without a date.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Builds a record and checks the status on the way. The record is returned after a failure too, so
// callers can look at what was left in it: kNone for refused parts, a bound for a year out of
// range. It starts zeroed, so a kNone found there was written by the call.
GWDATETIME make(const GWDATETIMEPARTS &p, GWSTATUS expected = 0, uint32_t flags = 0) {
    GWDATETIME dt{};
    EXPECT_EQ(GWDatetimeSetParts(&dt, &p, flags), expected)
        << p.gwYear << "-" << p.gwMonth << "-" << p.gwDay << " " << p.gwHour << ":" << p.gwMinute;
    return dt;
}

// The record lists ticks before date, so the arguments are swapped in the braces. The zone bits
// stay clear, which means Greenwich without daylight saving.
GWDATETIME at_julian(uint32_t julian, uint32_t ticks = 0) {
    GWDATETIME dt{ticks, julian};
    return dt;
}

// 2 and 14 September 1752 have consecutive day numbers, and the eleven dates between them are
// refused. Before the change each fourth year is a leap year, so 29 February 1700 exists; after it
// 1900 has none, but 2000 does.
TEST_F(DatetimeTest, CalendarAnchorsAndTheReformOf1752) {
    struct Case {
        int y, mo, d;
        uint32_t julian;  // 0: the date does not exist
    } cases[] = {
        {2000, 1, 1, 2451545},   {1752, 9, 2, 2361221}, {1752, 9, 14, 2361222},
        {1752, 9, 10, 0},        {1752, 9, 3, 0},       {1752, 9, 13, 0},
        {1700, 2, 29, 2342042},  {1900, 2, 29, 0},      {2000, 2, 29, 2451604},
        {2001, 2, 29, 0},        {2001, 4, 31, 0},      {2001, 13, 1, 0},
        {2001, 0, 1, 0},         {2001, 1, 0, 0},       {1752, 2, 29, 2361035},
    };
    for (const Case &c : cases) {
        GWDATETIME dt = make(parts(c.y, c.mo, c.d, 0, 0, 0, 0), c.julian ? 0u : 12807u);
        EXPECT_EQ(GWDatetimeGetJulian(&dt), c.julian ? c.julian : kNone)
            << c.y << "-" << c.mo << "-" << c.d;
        if (c.julian) {
            EXPECT_EQ(dt.ticks, 0u);
        }
    }
    // Before the first julian day nothing can be read; 1 January of year 1.
    GWDATETIMEPARTS p;
    // 367 days before 1 January of year 1.
    GWDATETIME early = at_julian(1721057);
    EXPECT_EQ(GWDatetimeGetParts(&early, 0, &p), 12807u);
    GWDATETIME first = at_julian(1721424);
    ASSERT_EQ(GWDatetimeGetParts(&first, 0, &p), 0u);
    EXPECT_EQ(p.gwYear, 1);
    EXPECT_EQ(p.gwMonth, 1);
    EXPECT_EQ(p.gwDay, 1);
}

// Every day from 1 January of year 1 to the end of 9999, against a
// calendar counted day by day: Julian month lengths up to 2 September 1752,
// Gregorian ones from 14 September 1752.
TEST_F(DatetimeTest, EveryDayReadsBackAsTheCalendarCountsIt) {
    // Weekdays run from 1 for Sunday to 7 for Saturday.
    int y = 1, m = 1, d = 1, weekday = 7;  // 1 January 1 (Julian) was a Saturday
    auto length = [](int year, int month) {
        static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // 1752 is a leap year under both rules, so switching by whole years is correct although
        // the calendar changed in September.
        const bool leap = year <= 1752 ? year % 4 == 0
                                       : (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : days[month - 1];
    };
    int mismatches = 0;
    for (uint32_t julian = 1721424; y <= 9999; ++julian) {
        // 4320000 hundredths of a second is noon.
        GWDATETIME dt = at_julian(julian, 4320000);
        GWDATETIMEPARTS p;
        if (GWDatetimeGetParts(&dt, 0, &p) != 0 || p.gwYear != y || p.gwMonth != m ||
            p.gwDay != d || p.gwWeekday != weekday) {
            // One slip in the calendar would make each later day fail too, so only the first four
            // are reported while the rest are counted.
            if (++mismatches < 5) {
                ADD_FAILURE() << julian << " should be " << y << "-" << m << "-" << d;
            }
        }
        if (y >= 100 && mismatches == 0) {  // years below 100 are completed by the century
            GWDATETIME back = make(parts(y, m, d, 12, 0, 0, 0));
            if (back.date != julian && ++mismatches < 5) {
                ADD_FAILURE() << y << "-" << m << "-" << d;
            }
        }
        // The weekday advances before the jump is handled, because the week ran on unbroken:
        // Wednesday 2 September 1752 was followed by Thursday the 14th. The continue skips the day
        // increment, but the loop still moves to the next day number.
        weekday = weekday % 7 + 1;
        if (y == 1752 && m == 9 && d == 2) {
            d = 14;
            continue;
        }
        if (++d > length(y, m)) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A zone in the parts is positive to the east and holds hours plus 1500 for each quarter hour:
// 3005 is 2 * 1500 + 5, or 5:30. For that row 01:00 less 5:30 is 19:30 the day before, 19.5 *
// 360000 = 7020000 ticks. The last argument of parts asks for daylight saving, but the date
// decides whether it is in effect, so the winter rows read back 0.
TEST_F(DatetimeTest, ZonesShiftTheStoredTimeAndReadBack) {
    struct Case {
        GWDATETIMEPARTS in;
        uint32_t ticks;
        int dayShift;  // stored julian day minus the local one
        int32_t readDst;
    } cases[] = {
        {parts(2001, 1, 15, 10, 0, 0, 0, 1), 3240000, 0, 0},            // +1: 09:00 Greenwich
        {parts(2001, 1, 15, 1, 0, 0, 0, 3005), 7020000, -1, 0},         // +5:30 lands on the day before
        {parts(2001, 1, 15, 1, 0, 0, 0, 4505), 6930000, -1, 0},         // +5:45
        {parts(2001, 1, 15, 22, 0, 0, 0, -8), 2160000, 1, 0},           // -8: 06:00 the next day
        {parts(2001, 7, 1, 12, 0, 0, 0, 0, 1), 3960000, 0, 1},          // DST: 11:00 Greenwich
        {parts(2001, 4, 1, 2, 30, 0, 0, 0, 1), 720000, 0, 1},           // 02:30 is 03:00 DST
        {parts(2001, 4, 1, 1, 30, 0, 0, 0, 1), 540000, 0, 0},           // before the change
        {parts(2001, 10, 28, 0, 30, 0, 0, 0, 1), 8460000, -1, 1},       // end day, hour 0: DST
        {parts(2001, 10, 28, 1, 30, 0, 0, 0, 1), 540000, 0, 0},         // end day, hour 1: standard
    };
    for (const Case &c : cases) {
        GWDATETIME dt = make(c.in);
        GWDATETIME plain = make(parts(c.in.gwYear, c.in.gwMonth, c.in.gwDay, 0, 0, 0, 0));
        EXPECT_EQ(dt.ticks, c.ticks) << c.in.gwZone << " " << c.in.gwHour;
        // GWDatetimeGetJulian leaves out the zone bits, so the two days can be subtracted. The
        // cast to 64 bits comes first, or a shift of -1 would wrap as unsigned.
        EXPECT_EQ(int64_t(GWDatetimeGetJulian(&dt)) - GWDatetimeGetJulian(&plain), c.dayShift);
        GWDATETIMEPARTS back;
        ASSERT_EQ(GWDatetimeGetParts(&dt, 0, &back), 0u);
        // Clocks jump from 02:00 to 03:00 on this day, so 02:30 does not exist and reads back as
        // 03:00 with its minutes dropped.
        const bool skipped = c.in.gwHour == 2 && c.in.gwMonth == 4;
        EXPECT_EQ(back.gwHour, skipped ? 3 : c.in.gwHour);
        EXPECT_EQ(back.gwMinute, skipped ? 0 : c.in.gwMinute);
        EXPECT_EQ(back.gwDay, c.in.gwDay);
        EXPECT_EQ(back.gwZone, c.in.gwZone);
        EXPECT_EQ(back.gwDSTInEffect, c.readDst);
    }
}

// The fixed daylight-saving rule is the POSIX rule M4.1.0/2,M10.5.0/1:
// every hour of 1999 to 2002 reads as glibc's localtime reads it.
TEST_F(DatetimeTest, LocalPartsFollowTheDaylightSavingRuleHourByHour) {
    // Both the TZ text and the internal number count hours west as positive, the reverse of
    // gwZone. XST-5:45 therefore lies east and its number is negative.
    struct Zone {
        const char *tz;
        int32_t number;  // internal, positive west
    } zones[] = {
        {"GMT0BST,M4.1.0/2,M10.5.0/1", 0},
        {"XST5XDT,M4.1.0/2,M10.5.0/1", 5},
        {"XST-5:45XDT,M4.1.0/2,M10.5.0/1", -(5 + 3 * 1500)},
    };
    const char *saved = getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    for (const Zone &z : zones) {
        setenv("TZ", z.tz, 1);
        // localtime_r is not required to look at TZ itself, so tzset must follow each change.
        tzset();
        int mismatches = 0;
        const time_t first = 915148800;  // 1999-01-01 00:00 UTC
        // 1041379200 is 2003-01-01 00:00 UTC. It is reached before the other bound, since the four
        // years hold 1461 days and not 4 * 366.
        for (time_t t = first; t < first + 4 * 366 * 86400 && t < 1041379200; t += 3600) {
            struct tm expected {};
            localtime_r(&t, &expected);
            // 2440588 is the julian day of 1 January 1970.
            const uint32_t julian = static_cast<uint32_t>(t / 86400 + 2440588);
            const uint32_t magnitude = static_cast<uint32_t>(z.number < 0 ? -z.number : z.number);
            // Packs the record by hand, so reading is tested without relying on
            // GWDatetimeSetParts. Above the 24 bits of the day come the zone's hours from bit 24,
            // its quarter hours from bit 28, bit 30 for east and bit 31 for observing daylight
            // saving. For -4505 that is 5 hours, 3 quarters and the east bit.
            GWDATETIME dt{static_cast<uint32_t>(t % 86400) * 100,
                          julian | (magnitude % 1500) << 24 | (magnitude / 1500) << 28 |
                              (z.number < 0 ? 0x40000000u : 0) | 0x80000000u};
            GWDATETIMEPARTS p;
            if (GWDatetimeGetParts(&dt, 0, &p) != 0 || p.gwYear != expected.tm_year + 1900 ||
                p.gwMonth != expected.tm_mon + 1 || p.gwDay != expected.tm_mday ||
                p.gwHour != expected.tm_hour || p.gwMinute != expected.tm_min ||
                p.gwDSTInEffect != (expected.tm_isdst > 0 ? 1 : 0)) {
                if (++mismatches < 4) {
                    ADD_FAILURE() << z.tz << " at " << t;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << z.tz;
    }
    // A TZ that was unset must be unset again, because an empty value is not the same as none.
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(DatetimeTest, FlagsYearsAndZonesThatAreRefusedOrBounded) {
    GWDATETIME dt;
    GWDATETIMEPARTS p = parts(2001, 1, 1, 0, 0, 0, 0);
    // Each pair of flags asks for two contradictory readings, so the call is refused whatever the
    // parts hold.
    EXPECT_EQ(GWDatetimeSetParts(&dt, &p, GWDTF_ZERODATE | GWDTF_ONEDATE), 12304u);
    EXPECT_EQ(GWDatetimeSetParts(&dt, &p, GWDTF_LOCAL | GWDTF_GMT), 12304u);
    EXPECT_EQ(GWDatetimeGetParts(&dt, GWDTF_LOCAL | GWDTF_GMT, &p), 12304u);

    // Years out of range saturate; zones must be whole hours and quarters.
    GWDATETIME low = make(parts(-2, 1, 1, 0, 0, 0, 0), 12801);
    // A year below the range gives day 0 and one above it gives 0xFFFFFF, the largest number that
    // fits in 24 bits.
    EXPECT_EQ(low.date, 0u);
    GWDATETIME high = make(parts(32768, 1, 1, 0, 0, 0, 0), 12801);
    EXPECT_EQ(high.date, 0xFFFFFFu);
    // Hours may reach 15 and quarters 3. 1600 would be one quarter and 100 hours, 4516 three
    // quarters and 16 hours, and 6000 four quarters. INT_MIN has no positive counterpart, so
    // negating it as an int would overflow.
    for (int32_t zone : {16, -16, 20, 1600, 4516, 6000, INT_MIN, INT_MAX}) {
        GWDATETIME z = make(parts(2001, 1, 1, 12, 0, 0, 0, zone), 12807);
        EXPECT_EQ(z.date, kNone) << zone;
    }
    make(parts(2001, 1, 1, 12, 0, 0, 0, 4515));  // 15:45 east is the farthest

    // Two-digit years by the century boundary.
    EXPECT_EQ(GWDatetimeGetJulian(&(dt = make(parts(49, 1, 1, 0, 0, 0, 0)))),
              GWDatetimeGetJulian(&(low = make(parts(2049, 1, 1, 0, 0, 0, 0)))));
    EXPECT_EQ(GWDatetimeGetJulian(&(dt = make(parts(50, 1, 1, 0, 0, 0, 0)))),
              GWDatetimeGetJulian(&(low = make(parts(1950, 1, 1, 0, 0, 0, 0)))));

    // 0/0/0 and midnight are "absent" under the flags, both ways.
    GWDATETIME none = make(parts(0, 0, 0, 0, 0, 0, 0), 0, GWDTF_ZERODATE);
    EXPECT_EQ(none.date, kNone);
    EXPECT_EQ(none.ticks, kNone);
    GWDATETIME timeOnly = make(parts(1, 1, 1, 10, 0, 0, 0), 0, GWDTF_ONEDATE);
    EXPECT_EQ(timeOnly.date, kNone);
    EXPECT_EQ(timeOnly.ticks, 3600000u);
    // The same record reads as year 1 with the flag and as year -1 without it, so a caller must
    // read with the flag it wrote with.
    ASSERT_EQ(GWDatetimeGetParts(&timeOnly, GWDTF_ONEDATE, &p), 0u);
    EXPECT_EQ(p.gwYear, 1);
    EXPECT_EQ(p.gwWeekday, 1);
    EXPECT_EQ(p.gwHour, 10);
    ASSERT_EQ(GWDatetimeGetParts(&timeOnly, 0, &p), 0u);
    EXPECT_EQ(p.gwYear, -1);

    // A null parts record with a datetime is 12301, without one 12807.
    EXPECT_EQ(GWDatetimeGetParts(&dt, 0, nullptr), 12301u);
    EXPECT_EQ(GWDatetimeGetParts(nullptr, 0, nullptr), 12807u);
    EXPECT_EQ(GWDatetimeSetParts(nullptr, &p, 0), 12807u);
}

TEST_F(DatetimeTest, LocalAndGreenwichPartsUseThePlatformZone) {
    // The platform zone is positive to the west, so -1 here appears as +1 in gwZone.
    zone(-1, false);  // one hour east
    GWDATETIMEPARTS p = parts(2001, 1, 15, 10, 0, 0, 0, 7);
    // GWDTF_LOCAL makes the platform's zone replace the 7 in the parts: 10:00 less one hour is
    // 09:00, or 3240000 ticks. With zone 7 it would be 03:00.
    GWDATETIME dt = make(p, 0, GWDTF_LOCAL);
    EXPECT_EQ(dt.ticks, 3240000u);
    GWDATETIMEPARTS back;
    ASSERT_EQ(GWDatetimeGetParts(&dt, GWDTF_GMT, &back), 0u);
    EXPECT_EQ(back.gwHour, 9);
    EXPECT_EQ(back.gwZone, 0);
    ASSERT_EQ(GWDatetimeGetParts(&dt, GWDTF_LOCAL, &back), 0u);
    EXPECT_EQ(back.gwHour, 10);
    EXPECT_EQ(back.gwZone, 1);

    GWDATETIME now;
    ASSERT_EQ(GWDatetimeSetCurrent(&now), 0u);
    // The mask keeps the four hour bits and the east bit, and ignores the quarter-hour and
    // daylight bits.
    EXPECT_EQ((now.date >> 24) & 0x4F, 0x41u);  // the platform's zone: 1 hour, east
    EXPECT_LE(now.ticks, 8640000u);
    EXPECT_EQ(GWDatetimeSetCurrent(nullptr), 12807u);
}

TEST_F(DatetimeTest, RecordsConstantsAndClamps) {
    GWDATETIME dt = {1, 2};
    GWDatetimeClear(&dt);
    EXPECT_EQ(dt.date, kNone);
    EXPECT_EQ(dt.ticks, kNone);
    GWDATETIME other = {5, 6};
    // The copy returns its destination, and a null source clears the destination just as
    // GWDatetimeClear does.
    EXPECT_EQ(GWDatetimeCopy(&dt, &other), &dt);
    EXPECT_EQ(dt.ticks, 5u);
    GWDatetimeCopy(&dt, nullptr);
    EXPECT_EQ(dt.date, kNone);

    EXPECT_EQ(GWDatetimeSetConstant(&dt, GWDTCONST_MAXIMUM), 0u);
    EXPECT_EQ(dt.date, 0xFFFFFFu);
    EXPECT_EQ(GWDatetimeSetConstant(&dt, 4), 12807u);
    EXPECT_EQ(GWDatetimeSetConstant(nullptr, 1), 12807u);

    dt = make(parts(2001, 1, 15, 10, 0, 0, 0, 1));
    // One more than 24 bits can hold, so the day is clamped.
    EXPECT_EQ(GWDatetimeSetJulian(&dt, 0x1000000), 12801u);
    EXPECT_EQ(dt.date, 0xFFFFFFu);  // the zone bits go with it
    // kNone lies far above the limit, yet it is accepted as the mark for an absent date and not
    // clamped. Ticks treat it the same way below.
    EXPECT_EQ(GWDatetimeSetJulian(&dt, kNone), 0u);
    EXPECT_EQ(GWDatetimeGetJulian(&dt), kNone);
    EXPECT_EQ(GWDatetimeSetTicks(&dt, 8640001), 12801u);
    // The upper bound is a full day, 24 * 360000, and is itself allowed.
    EXPECT_EQ(dt.ticks, 8640000u);
    EXPECT_EQ(GWDatetimeSetTicks(&dt, kNone), 0u);
    // A null record answers 0, which differs from the kNone of an absent value.
    EXPECT_EQ(GWDatetimeGetTicks(nullptr), 0u);
    EXPECT_EQ(GWDatetimeGetJulian(nullptr), 0u);
}

// The day decides first, so 11:00 on the 15th comes before 09:00 on the 16th; the time counts only
// when the days match. A half that one side lacks is skipped, so 0 means that nothing told the two
// apart, not that they are identical.
TEST_F(DatetimeTest, CompareByDayThenTime) {
    const GWDATETIME a = make(parts(2001, 1, 15, 10, 0, 0, 0));
    const GWDATETIME b = make(parts(2001, 1, 15, 11, 0, 0, 0));
    const GWDATETIME c = make(parts(2001, 1, 16, 9, 0, 0, 0));
    GWDATETIME dateOnly = a;
    dateOnly.ticks = kNone;
    GWDATETIME timeOnly = a;
    timeOnly.date = kNone;
    GWDATETIME otherTime = b;
    otherTime.date = kNone;
    struct Case {
        GWDATETIME x, y;
        GWINT expected;
    } cases[] = {
        {a, b, -1}, {b, a, 1}, {b, c, -1}, {a, a, 0},
        {dateOnly, b, 0},           // same day, one without a time
        {timeOnly, otherTime, 0},   // time-only values are always equal
        {timeOnly, c, 0},
    };
    for (const Case &k : cases) {
        GWINT result = 7;
        EXPECT_EQ(GWDatetimeCompare(&k.x, &k.y, &result), 0u);
        EXPECT_EQ(result, k.expected);
    }
    GWINT result = 7;
    // The missing result pointer is reported ahead of the null record.
    EXPECT_EQ(GWDatetimeCompare(nullptr, &a, nullptr), 12302u);
    EXPECT_EQ(GWDatetimeCompare(nullptr, &a, &result), 12807u);
    EXPECT_EQ(result, 0);
}

// The result is the first value minus the second. Hours and smaller units measure the elapsed time
// and cut it toward zero, so 23.5 hours gives 23 and -23.5 gives -23. Days, months and years
// compare the calendar instead: two hours across New Year count as one year. From 2001 to 2100
// there are 36159 days, 867816 hours, less the one hour at the start.
TEST_F(DatetimeTest, DifferencesTruncateTheWholeAmount) {
    const GWDATETIME jan1 = make(parts(2001, 1, 1, 1, 0, 0, 0));
    const GWDATETIME jan2 = make(parts(2001, 1, 2, 0, 30, 0, 0));
    const GWDATETIME dec31 = make(parts(2000, 12, 31, 23, 0, 0, 0));
    const GWDATETIME far = make(parts(2100, 1, 1, 0, 0, 0, 0));
    const GWDATETIME east = make(parts(2001, 1, 1, 1, 0, 0, 0, 3005));
    GWDATETIME timeOnly = jan1;
    timeOnly.date = kNone;
    struct Case {
        GWDATETIME x, y;
        int unit;
        GWSTATUS status;
        GWINT expected;
    } cases[] = {
        {jan2, jan1, GWDTUNIT_HOUR, 0, 23},  // 23.5 hours, not 24
        {jan1, jan2, GWDTUNIT_HOUR, 0, -23},
        {jan2, jan1, GWDTUNIT_MINUTE, 0, 1410},
        {jan2, jan1, GWDTUNIT_DAY, 0, 1},
        {jan1, dec31, GWDTUNIT_YEAR, 0, 1},  // a new year, an hour later
        {jan1, dec31, GWDTUNIT_MONTH, 0, 1},
        {jan2, jan1, GWDTUNIT_WEEKDAY, 0, 1},
        {east, jan1, GWDTUNIT_ZONE, 0, 3005},
        {far, jan1, GWDTUNIT_HUNDREDTH, 12801, INT_MAX},  // saturates
        {jan1, far, GWDTUNIT_SECOND, 12801, INT_MIN},
        {far, jan1, GWDTUNIT_HOUR, 0, 867815},
        {timeOnly, jan2, GWDTUNIT_DAY, 0, 0},  // no date on one side
        {timeOnly, jan2, GWDTUNIT_HOUR, 0, 0},  // days count only with both dates
        {jan1, jan1, 0, 12801, 0},
        {jan1, jan1, 10, 12801, 0},
    };
    for (const Case &k : cases) {
        GWINT result = 7;
        EXPECT_EQ(GWDatetimeGetDiff(&k.x, &k.y, k.unit, &result), k.status) << k.unit;
        EXPECT_EQ(result, k.expected) << k.unit;
    }
    EXPECT_EQ(GWDatetimeGetDiff(&jan1, &jan2, 1, nullptr), 12302u);
}

// The day is moved before the months are added. For 1 March 2001 with a year, 14 months and -1
// day, the day step gives 28 February 2001 and the months then give 28 April 2003; the other order
// would end on 30 April. A day that the target month lacks is cut to its last day.
TEST_F(DatetimeTest, AdjustClampsMonthsAndCarriesInSixtyFourBits) {
    struct Case {
        GWDATETIMEPARTS start;
        GWDATETIMEPARTS amount;  // year, month, day, -, hour, minute, second, hundredth
        GWSTATUS status;
        int y, mo, d, h, mi, s, hu;
    } cases[] = {
        {parts(2001, 1, 31, 12, 0, 0, 0), {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 2001, 2, 28, 12, 0, 0, 0},
        {parts(2000, 1, 31, 12, 0, 0, 0), {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 2000, 2, 29, 12, 0, 0, 0},
        {parts(2001, 1, 31, 12, 0, 0, 0), {0, -1, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 2000, 12, 31, 12, 0, 0, 0},
        {parts(2001, 1, 1, 0, 0, 0, 1), {0, 0, 0, 0, 0, 0, 0, -2, 0, 0}, 0, 2000, 12, 31, 23, 59, 59, 99},
        {parts(2001, 1, 1, 0, 0, 0, 0), {0, 0, 0, 0, 6000, 0, 0, 0, 0, 0}, 0, 2001, 9, 8, 0, 0, 0, 0},
        {parts(2001, 3, 1, 12, 0, 0, 0), {1, 14, -1, 0, 0, 0, 0, 0, 0, 0}, 0, 2003, 4, 28, 12, 0, 0, 0},
        {parts(2001, 1, 1, 12, 0, 0, 0), {-2001, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12801, 0, 0, 0, 0, 0, 0, 0},
        {parts(2001, 1, 1, 12, 0, 0, 0), {40000, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12801, 0, 0, 0, 0, 0, 0, 0},
        {parts(2001, 1, 1, 12, 0, 0, 0), {0, INT_MAX, 0, 0, 0, 0, 0, 0, 0, 0}, 12801, 0, 0, 0, 0, 0, 0, 0},
        {parts(2001, 1, 1, 12, 0, 0, 0), {0, 0, INT_MIN, 0, 0, 0, 0, 0, 0, 0}, 12801, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        GWDATETIME dt = make(c.start);
        EXPECT_EQ(GWDatetimeAdjust(&dt, &c.amount), c.status) << c.amount.gwYear << " " << c.amount.gwMonth;
        // After an overflow only the status is checked, and the zeros in those rows are fillers.
        if (c.status != 0) continue;
        GWDATETIMEPARTS p;
        ASSERT_EQ(GWDatetimeGetParts(&dt, 0, &p), 0u);
        const int got[] = {p.gwYear, p.gwMonth, p.gwDay, p.gwHour, p.gwMinute, p.gwSecond, p.gwHundredth};
        const int want[] = {c.y, c.mo, c.d, c.h, c.mi, c.s, c.hu};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], want[i]) << "part " << i;
    }
    // A time of day alone wraps within the day.
    GWDATETIME timeOnly{1, kNone};
    // Tick 1 less two hundredths is -1, which wraps to 8640000 - 1. No day is borrowed, because
    // there is no date to carry it.
    GWDATETIMEPARTS back{0, 0, 0, 0, 0, 0, 0, -2, 0, 0};
    EXPECT_EQ(GWDatetimeAdjust(&timeOnly, &back), 0u);
    EXPECT_EQ(timeOnly.ticks, 8639999u);
    EXPECT_EQ(timeOnly.date, kNone);
    EXPECT_EQ(GWDatetimeAdjust(nullptr, &back), 12807u);
}

}  // namespace
