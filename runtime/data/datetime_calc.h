// Calendar and time-zone arithmetic behind the datetime values: julian days
// and dates (the Julian calendar up to 2 September 1752, the Gregorian from
// 14 September 1752), zones of whole hours and quarter hours, the fixed
// daylight-saving rule, and the conversions between a datetime's two words
// and its local parts.  All arithmetic is 64-bit, so no amount can wrap.
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

constexpr uint32_t kNoWord = 0xFFFFFFFFu;       // a datetime word that is absent
constexpr int64_t kTicksPerDay = 8640000;       // hundredths of a second
constexpr int64_t kFirstJulian = 1721058;       // 1 January of year 0, Julian calendar
constexpr int64_t kLastJulian = 0xFFFFFF;       // what the date word can hold
constexpr int64_t kFirstGregorian = 2361222;    // 14 September 1752
constexpr uint32_t kDateJulianMask = 0x00FFFFFFu;
constexpr uint32_t kDateDstObserved = 0x80000000u;
constexpr uint32_t kDateZoneEast = 0x40000000u;

// ---- Calendar ---------------------------------------------------------------

bool is_leap_year(int64_t year);
int month_length(int64_t year, int64_t month);
// Whether the date exists: year above 0, month 1-12, day within the month,
// not one of the days 3-13 September 1752.
bool date_exists(int64_t year, int64_t month, int64_t day);
// The julian day of an existing date.
int64_t julian_from_date(int64_t year, int64_t month, int64_t day);
void date_from_julian(int64_t julian, int64_t *year, int64_t *month, int64_t *day);
// 1 Sunday .. 7 Saturday.
int weekday_of(int64_t julian);

// ---- Zones -------------------------------------------------------------------

// A zone number is hours + 1500 x quarters (hours 0-15, quarters 0-3),
// positive west of Greenwich inside the runtime.  False for any other number.
bool zone_valid(int32_t zone);
// Minutes to add to local time to get Greenwich time.
int64_t zone_minutes(int32_t zone);
// The zone and DST-observed bits of a date word, and back.
uint32_t zone_bits(int32_t zone, bool dstObserved);
int32_t zone_of_word(uint32_t date);
inline bool dst_observed_in(uint32_t date) { return (date & kDateDstObserved) != 0; }

// The first Sunday of April, when daylight-saving time starts at 02:00.
int64_t dst_start_day(int64_t year);
// Whether the local standard date and hour lie in the daylight-saving period:
// from the first Sunday of April at 02:00 to the last Sunday of October,
// whose hour 0 still counts.
bool in_dst_period(int64_t julian, int64_t year, int64_t hour);

// ---- Values and parts ---------------------------------------------------------

// Local parts in the order of GWDATETIMEPARTS: year, month, day, hour, minute,
// second, hundredth.  A part may be marked absent (only a caller's -1 is).
enum Part { kYear, kMonth, kDay, kHour, kMinute, kSecond, kHundredth, kPartCount };

struct LocalTime {
    int64_t value[kPartCount] = {};
    bool absent[kPartCount] = {};

    bool date_absent() const { return absent[kYear] && absent[kMonth] && absent[kDay]; }
    bool time_absent() const {
        return absent[kHour] && absent[kMinute] && absent[kSecond] && absent[kHundredth];
    }
};

// The platform's current zone and DST flag; 533 when unavailable.
GWSTATUS platform_zone(int32_t *zone, bool *dstObserved);

// Now, from the UTC clock, carrying the platform's zone and DST flag.
GWSTATUS datetime_now(GWDATETIME *out);

// Builds a datetime from local parts in the zone (positive west) with the
// daylight-saving rule when observed.  Absent parts come from the current
// local time; all date parts absent give no date, all time parts absent no
// time.  12807 for parts that do not make a valid datetime (and the result
// is null), 533 when the current time's zone is needed and unavailable.
GWSTATUS datetime_from_local(const LocalTime &local, bool dstObserved, int32_t zone,
                             GWDATETIME *out);

// The local parts of a datetime in the zone with the daylight-saving rule
// when observed.  A missing word is supplied by the current time for the
// computation and its parts are reported as -1.  12807 (every part -1) for
// a julian day before the first.
GWSTATUS datetime_to_parts(const GWDATETIME &value, bool dstObserved, int32_t zone,
                           GWDATETIMEPARTS *parts);

// The zone and DST rule a value carries: Greenwich without DST when it has
// no date.
void stored_zone(const GWDATETIME &value, int32_t *zone, bool *dstObserved);

// The local parts of a datetime in the zone and DST rule it carries.
GWSTATUS datetime_parts_in_own_zone(const GWDATETIME &value, GWDATETIMEPARTS *parts);

}  // namespace gw
