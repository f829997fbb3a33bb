/*
 * Converts between local calendar parts and the two words of a datetime, which hold Greenwich time
 * plus the zone it is shown in. datetime_from_local fills absent parts from the clock, checks
 * them, takes the julian day and shifts by zone and daylight saving; datetime_to_parts runs the
 * same path backwards through break_down. The calendar, zone and daylight-saving helpers serve
 * both directions, so a change to one must keep the two in step. No state is kept here; the
 * platform supplies the zone and the system clock the time.
 */
#include "data/datetime_calc.h"

#include <time.h>

#include <cstdlib>

#include "common/codes.h"

namespace gw {
namespace {

constexpr int64_t kUnixEpochJulian = 2440588;  // 1 January 1970

// Rounds toward minus infinity, where C++ division rounds toward zero; datetime_now needs this for
// clock values before 1970.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days 3-13 September 1752 never existed.
bool in_reform_gap(int64_t year, int64_t month, int64_t day) {
    return year == 1752 && month == 9 && day >= 3 && day <= 13;
}

bool before_reform(int64_t year, int64_t month, int64_t day) {
    if (year != 1752) return year < 1752;
    if (month != 9) return month < 9;
    return day < 3;
}

}  // namespace

bool is_leap_year(int64_t year) {
    // The Julian rule has no century exception, so 1700 is a leap year here while 1800 is not.
    if (year <= 1752) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int month_length(int64_t year, int64_t month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table. September 1752 still counts 30 days; its
    // gap is date_exists's to refuse.
    if (month == 2 && is_leap_year(year)) return 29;
    return kDays[month - 1];
}

bool date_exists(int64_t year, int64_t month, int64_t day) {
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= month_length(year, month) &&
           !in_reform_gap(year, month, day);
}

int64_t julian_from_date(int64_t year, int64_t month, int64_t day) {
    // a is 1 for January and February, which are counted as the end of the year before, so a leap
    // day is the last day of its counted year.
    const int64_t a = (14 - month) / 12;
    const int64_t y = year + 4800 - a;
    const int64_t m = month + 12 * a - 3;
    const int64_t base = day + (153 * m + 2) / 5 + 365 * y + y / 4;
    // The two constants make the calendars meet without a gap: 2 September 1752 gives 2361221 and
    // 14 September 1752 gives 2361222.
    return before_reform(year, month, day) ? base - 32083 : base - y / 100 + y / 400 - 32045;
}

// The inverse of julian_from_date, again with years starting in March. For 2440588, centuries is
// 67, d 69, e 306 and m 10, which gives 1 January 1970.
void date_from_julian(int64_t julian, int64_t *year, int64_t *month, int64_t *day) {
    int64_t centuries = 0, c;
    if (julian < kFirstGregorian) {
        c = julian + 32082;
    } else {
        const int64_t a = julian + 32044;
        centuries = (4 * a + 3) / 146097;
        c = a - 146097 * centuries / 4;
    }
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    const int64_t m = (5 * e + 2) / 153;
    *day = e - (153 * m + 2) / 5 + 1;
    *month = m + 3 - 12 * (m / 10);
    *year = 100 * centuries + d - 4800 + m / 10;
}

int weekday_of(int64_t julian) { return static_cast<int>((julian + 1) % 7) + 1; }

bool zone_valid(int32_t zone) {
    // Widened before taking the magnitude, because the most negative int32_t has no positive
    // counterpart.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(zone));
    return magnitude % 1500 <= 15 && magnitude / 1500 <= 3;
}

int64_t zone_minutes(int32_t zone) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(zone));
    const int64_t minutes = (magnitude % 1500) * 60 + (magnitude / 1500) * 15;
    return zone < 0 ? -minutes : minutes;
}

uint32_t zone_bits(int32_t zone, bool dstObserved) {
    const uint32_t magnitude = static_cast<uint32_t>(std::llabs(static_cast<int64_t>(zone)));
    // Hours go to bits 24-27 and quarters to bits 28-29, above the julian day. 5:45 east is -4505
    // and gives 0x75000000, the east bit included.
    uint32_t bits = ((magnitude % 1500) & 0xF) << 24 | ((magnitude / 1500) & 0x3) << 28;
    if (zone < 0) bits |= kDateZoneEast;
    if (dstObserved) bits |= kDateDstObserved;
    return bits;
}

int32_t zone_of_word(uint32_t date) {
    const int32_t magnitude =
        static_cast<int32_t>((date >> 24) & 0xF) + 1500 * static_cast<int32_t>((date >> 28) & 0x3);
    return (date & kDateZoneEast) ? -magnitude : magnitude;
}

int64_t dst_start_day(int64_t year) {
    const int64_t april1 = julian_from_date(year, 4, 1);
    // The remainder is 0 when 1 April is a Sunday; for a Monday it is 6, so in 2024 the start is 7
    // April.
    return april1 + (8 - weekday_of(april1)) % 7;
}

bool in_dst_period(int64_t julian, int64_t year, int64_t hour) {
    const int64_t start = dst_start_day(year);
    const int64_t october31 = julian_from_date(year, 10, 31);
    const int64_t end = october31 - (weekday_of(october31) - 1);
    if (julian > start && julian < end) return true;
    if (julian == start) return hour >= 2;
    if (julian == end) return hour == 0;
    return false;
}

GWSTATUS platform_zone(int32_t *zone, bool *dstObserved) {
    int32_t number = 0, dst = 0;
    const GWSTATUS rc = GWPlatGetTimeZone(&number, &dst);
    if (rc != GW_OK) return rc;
    // Checked here because zone_bits would silently cut a number that does not fit. The outputs
    // are written only on success.
    if (!zone_valid(number)) return GWE_TIMEZONE;
    *zone = number;
    *dstObserved = dst != 0;
    return GW_OK;
}

GWSTATUS datetime_now(GWDATETIME *out) {
    int32_t zone = 0;
    bool dst = false;
    const GWSTATUS rc = platform_zone(&zone, &dst);
    if (rc != GW_OK) return rc;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // One second before 1970 is day -1 and second 86399; truncation would give day 0 and a
    // negative time.
    const int64_t days = floor_div(now.tv_sec, 86400);
    const int64_t seconds = now.tv_sec - days * 86400;
    out->ticks = static_cast<uint32_t>(seconds * 100 + now.tv_nsec / 10000000);
    out->date = static_cast<uint32_t>(days + kUnixEpochJulian) | zone_bits(zone, dst);
    return GW_OK;
}

GWSTATUS datetime_from_local(const LocalTime &given, bool dstObserved, int32_t zone,
                             GWDATETIME *out) {
    // Nulls the result first, so each error return below leaves a null datetime.
    out->ticks = kNoWord;
    out->date = kNoWord;
    if (!zone_valid(zone)) return GWE_INVALID_DATETIME;
    LocalTime local = given;
    bool anyAbsent = false;
    for (bool a : local.absent) anyAbsent = anyAbsent || a;
    if (anyAbsent) {
        GWDATETIME now;
        GWSTATUS rc = datetime_now(&now);
        if (rc != GW_OK) return rc;
        GWDATETIMEPARTS current;
        rc = datetime_parts_in_own_zone(now, &current);
        if (rc != GW_OK) return rc;
        const int32_t fill[kPartCount] = {current.gwYear,   current.gwMonth,  current.gwDay,
                                          current.gwHour,   current.gwMinute, current.gwSecond,
                                          current.gwHundredth};
        for (int i = 0; i < kPartCount; ++i)
            if (local.absent[i]) local.value[i] = fill[i];
    }
    int64_t *v = local.value;
    // Checked after filling, because a mix may not exist: on the 31st, a given April with an
    // absent day is refused.
    if (!date_exists(v[kYear], v[kMonth], v[kDay]) || v[kHour] < 0 || v[kHour] > 23 ||
        v[kMinute] < 0 || v[kMinute] > 59 || v[kSecond] < 0 || v[kSecond] > 59 ||
        v[kHundredth] < 0 || v[kHundredth] > 99)
        return GWE_INVALID_DATETIME;
    int64_t julian = julian_from_date(v[kYear], v[kMonth], v[kDay]);

    int64_t minutes = zone_minutes(zone);
    if (dstObserved && in_dst_period(julian, v[kYear], v[kHour])) {
        if (v[kHour] == 2 && julian == dst_start_day(v[kYear])) {
            // The hour the clocks skip does not exist: it starts at 03:00.
            v[kHour] = 3;
            v[kMinute] = v[kSecond] = v[kHundredth] = 0;
        }
        // Daylight time is an hour ahead, so less is added to reach Greenwich: zone 5 adds 240
        // minutes instead of 300, and 12:00 becomes 16:00.
        minutes -= 60;
    }
    int64_t ticks = ((v[kHour] * 60 + v[kMinute] + minutes) * 60 + v[kSecond]) * 100 + v[kHundredth];
    // The shift is at most 15:45 plus the daylight hour, less than a day, so one correction is
    // enough.
    if (ticks < 0) {
        ticks += kTicksPerDay;
        --julian;
    } else if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        ++julian;
    }
    if (julian < kFirstJulian || julian > kLastJulian) return GWE_INVALID_DATETIME;
    // A word is left out only when all its parts were absent; a single given part keeps it,
    // completed from the current time.
    if (!local.date_absent())
        out->date = static_cast<uint32_t>(julian) | zone_bits(zone, dstObserved);
    if (!local.time_absent()) out->ticks = static_cast<uint32_t>(ticks);
    return GW_OK;
}

namespace {

struct Broken {
    int64_t year, month, day, hour, minute, second, hundredth;
    int64_t julian;
};

// Local date and time at `offset` minutes west of Greenwich.
Broken break_down(int64_t julian, int64_t ticks, int64_t offset) {
    Broken b{};
    int64_t local = ticks - offset * 6000;
    if (local < 0) {
        local += kTicksPerDay;
        --julian;
    } else if (local >= kTicksPerDay) {
        local -= kTicksPerDay;
        ++julian;
    }
    b.julian = julian;
    b.hundredth = local % 100;
    b.second = local / 100 % 60;
    b.minute = local / 6000 % 60;
    b.hour = local / 360000;
    date_from_julian(julian, &b.year, &b.month, &b.day);
    return b;
}

}  // namespace

GWSTATUS datetime_to_parts(const GWDATETIME &value, bool dstObserved, int32_t zone,
                           GWDATETIMEPARTS *parts) {
    int32_t *all = &parts->gwYear;
    // Relies on GWDATETIMEPARTS being ten consecutive int32_t fields from gwYear on; a field added
    // or moved there must be matched here.
    for (int i = 0; i < 10; ++i) all[i] = -1;
    const bool dateMissing = value.date == kNoWord;
    const bool timeMissing = value.ticks == kNoWord;
    if (!zone_valid(zone)) return GWE_INVALID_DATETIME;
    GWDATETIME now{};
    if (dateMissing || timeMissing) {
        const GWSTATUS rc = datetime_now(&now);
        if (rc != GW_OK) return rc;
    }
    const int64_t julian = dateMissing ? (now.date & kDateJulianMask) : (value.date & kDateJulianMask);
    const int64_t ticks = timeMissing ? now.ticks : value.ticks;
    if (julian < kFirstJulian || ticks > kTicksPerDay) return GWE_INVALID_DATETIME;

    const int64_t standard = zone_minutes(zone);
    Broken b = break_down(julian, ticks, standard);
    bool dst = false;
    if (dstObserved && in_dst_period(b.julian, b.year, b.hour)) {
        const Broken shifted = break_down(julian, ticks, standard - 60);
        // The shifted time must lie in the period too. On the last Sunday of October, standard
        // 00:30 would shift to 01:30, which is outside, so it stays 00:30.
        if (dateMissing || in_dst_period(shifted.julian, shifted.year, shifted.hour)) {
            b = shifted;
            dst = true;
        }
    }
    if (!dateMissing) {
        parts->gwYear = static_cast<int32_t>(b.year);
        parts->gwMonth = static_cast<int32_t>(b.month);
        parts->gwDay = static_cast<int32_t>(b.day);
        parts->gwWeekday = weekday_of(b.julian);
    }
    if (!timeMissing) {
        parts->gwHour = static_cast<int32_t>(b.hour);
        parts->gwMinute = static_cast<int32_t>(b.minute);
        parts->gwSecond = static_cast<int32_t>(b.second);
        parts->gwHundredth = static_cast<int32_t>(b.hundredth);
    }
    parts->gwDSTInEffect = dst ? 1 : 0;
    parts->gwZone = -zone;
    return GW_OK;
}

void stored_zone(const GWDATETIME &value, int32_t *zone, bool *dstObserved) {
    *zone = value.date == kNoWord ? 0 : zone_of_word(value.date);
    *dstObserved = value.date != kNoWord && dst_observed_in(value.date);
}

GWSTATUS datetime_parts_in_own_zone(const GWDATETIME &value, GWDATETIMEPARTS *parts) {
    int32_t zone;
    bool dst;
    stored_zone(value, &zone, &dst);
    return datetime_to_parts(value, dst, zone, parts);
}

}  // namespace gw
