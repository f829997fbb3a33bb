// Datetime values: the record, parts both ways, comparison, differences and
// adjustment.  The calendar and zone arithmetic is datetime_calc's.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/codes.h"
#include "data/datetime_calc.h"
#include "data/datetime_settings.h"

using namespace gw;

namespace {

constexpr uint32_t kConflictA = GWDTF_ZERODATE | GWDTF_ONEDATE;
constexpr uint32_t kConflictB = GWDTF_LOCAL | GWDTF_GMT;
// The largest zone number, 4515 for 15 hours and three quarters. GWDatetimeSetParts tests gwZone
// against it on both sides before negating, so the most negative int32_t never reaches the minus
// sign.
constexpr int32_t kLargestZone = 15 + 3 * 1500;
constexpr int64_t kLastYear = 32767;

bool flags_conflict(uint32_t flags) {
    return (flags & kConflictA) == kConflictA || (flags & kConflictB) == kConflictB;
}

// Writes both words, so any zone and DST bits the date held are gone. The maximum is the largest
// julian day at ticks 0, and a constant other than the first two gives the null value.
void set_constant(GWDATETIME *datetime, int constant) {
    switch (constant) {
    case GWDTCONST_MINIMUM:
        datetime->date = 0;
        datetime->ticks = 0;
        break;
    case GWDTCONST_MAXIMUM:
        datetime->date = kDateJulianMask;
        datetime->ticks = 0;
        break;
    default:
        datetime->date = kNoWord;
        datetime->ticks = kNoWord;
        break;
    }
}

int compare(int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// A 64-bit amount into the out value, saturating with 12801.
GWSTATUS deliver(int64_t amount, GWINT *result) {
    // Tested in 64 bits before the cast, so nothing wraps: 3000000000 is delivered as 2147483647.
    if (amount > INT32_MAX || amount < INT32_MIN) {
        *result = amount > 0 ? INT32_MAX : INT32_MIN;
        return GWE_OVERFLOW;
    }
    *result = static_cast<GWINT>(amount);
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI void GWDatetimeClear(GWDATETIME *datetime) {
    if (datetime) set_constant(datetime, GWDTCONST_NULL);
}

GWAPI GWDATETIME *GWDatetimeCopy(GWDATETIME *destination, const GWDATETIME *source) {
    if (!destination) return destination;
    if (source) {
        *destination = *source;
    } else {
        set_constant(destination, GWDTCONST_NULL);
    }
    return destination;
}

GWAPI GWSTATUS GWDatetimeSetConstant(GWDATETIME *datetime, int constant) {
    if (!datetime || constant < GWDTCONST_MINIMUM || constant > GWDTCONST_NULL)
        return GWE_INVALID_DATETIME;
    set_constant(datetime, constant);
    return GW_OK;
}

GWAPI uint32_t GWDatetimeGetJulian(const GWDATETIME *datetime) {
    if (!datetime) return 0;
    // An absent date is caught before masking, since 0xFFFFFFFF under the mask would come out as
    // 0xFFFFFF, the julian day of the maximum constant.
    return datetime->date == kNoWord ? kNoWord : datetime->date & kDateJulianMask;
}

GWAPI uint32_t GWDatetimeGetTicks(const GWDATETIME *datetime) {
    return datetime ? datetime->ticks : 0;
}

GWAPI GWSTATUS GWDatetimeSetJulian(GWDATETIME *datetime, uint32_t julian) {
    if (!datetime) return GWE_INVALID_DATETIME;
    if (julian <= kDateJulianMask || julian == kNoWord) {
        // The whole word is replaced, so a real day ends up with zone and DST bits of 0, which
        // read as Greenwich without daylight saving.
        datetime->date = julian;
        return GW_OK;
    }
    datetime->date = kDateJulianMask;
    return GWE_OVERFLOW;
}

GWAPI GWSTATUS GWDatetimeSetTicks(GWDATETIME *datetime, uint32_t ticks) {
    if (!datetime) return GWE_INVALID_DATETIME;
    // 8640000 itself is accepted, so a value may say 24:00; datetime_to_parts takes it too and
    // shows it in Greenwich as 00:00 of the next day.
    if (ticks <= kTicksPerDay || ticks == kNoWord) {
        datetime->ticks = ticks;
        return GW_OK;
    }
    datetime->ticks = static_cast<uint32_t>(kTicksPerDay);
    return GWE_OVERFLOW;
}

GWAPI GWSTATUS GWDatetimeSetCurrent(GWDATETIME *datetime) {
    if (!datetime) return GWE_INVALID_DATETIME;
    return datetime_now(datetime);
}

GWAPI GWSTATUS GWDatetimeSetParts(GWDATETIME *datetime, const GWDATETIMEPARTS *parts,
                                  uint32_t flags) {
    if (!datetime) return GWE_INVALID_DATETIME;
    if (!parts) {
        set_constant(datetime, GWDTCONST_NULL);
        return GWE_INVALID_DATETIME;
    }
    // Refused before anything is written, so the old value survives; the failures after this point
    // overwrite it.
    if (flags_conflict(flags)) return GWE_BAD_FLAGS;
    // -1 passes because it marks an absent year. A year beyond either end gives the nearer
    // constant, not null.
    if (parts->gwYear < -1 || parts->gwYear > kLastYear) {
        set_constant(datetime, parts->gwYear < -1 ? GWDTCONST_MINIMUM : GWDTCONST_MAXIMUM);
        return GWE_OVERFLOW;
    }
    LocalTime local;
    const int32_t given[kPartCount] = {parts->gwYear, parts->gwMonth,  parts->gwDay,
                                       parts->gwHour, parts->gwMinute, parts->gwSecond,
                                       parts->gwHundredth};
    for (int i = 0; i < kPartCount; ++i) {
        local.value[i] = given[i];
        local.absent[i] = given[i] == -1;  // only the caller's parts may be absent
    }
    // The number that stands for "no date" when year, month and day all hold it: 0/0/0 or 1/1/1.
    // The -2 only switches the test below off.
    const int32_t noDate = (flags & GWDTF_ZERODATE) ? 0 : (flags & GWDTF_ONEDATE) ? 1 : -2;
    if (noDate >= 0 && given[kYear] == noDate && given[kMonth] == noDate && given[kDay] == noDate)
        local.absent[kYear] = local.absent[kMonth] = local.absent[kDay] = true;
    // With either placeholder flag, exactly 00:00:00.00 means "no time", so a real midnight cannot
    // be set together with these flags.
    if ((flags & kConflictA) != 0 && given[kHour] == 0 && given[kMinute] == 0 &&
        given[kSecond] == 0 && given[kHundredth] == 0)
        local.absent[kHour] = local.absent[kMinute] = local.absent[kSecond] =
            local.absent[kHundredth] = true;
    if (!local.absent[kYear]) local.value[kYear] = complete_year(local.value[kYear]);

    int32_t zone = 0;
    bool dst = false;
    if (local.date_absent()) {
        // A time of day alone is Greenwich time without daylight saving.
    } else if (flags & (GWDTF_LOCAL | GWDTF_GMT)) {
        // Both flags ask the platform, so GWDTF_GMT also fails when the zone is unavailable. That
        // code goes back unchanged, while a failure in datetime_from_local becomes
        // GWE_INVALID_DATETIME.
        const GWSTATUS rc = platform_zone(&zone, &dst);
        if (rc != GW_OK) {
            set_constant(datetime, GWDTCONST_NULL);
            return rc;
        }
        if (flags & GWDTF_GMT) zone = 0;
    } else {
        // gwZone is positive east and the runtime's zone positive west, so the sign flips here and
        // back in datetime_to_parts: 5:45 east is 4505 in the parts and -4505 inside.
        if (parts->gwZone < -kLargestZone || parts->gwZone > kLargestZone ||
            !zone_valid(-parts->gwZone)) {
            set_constant(datetime, GWDTCONST_NULL);
            return GWE_INVALID_DATETIME;
        }
        zone = -parts->gwZone;
        dst = parts->gwDSTInEffect != 0;
    }
    GWDATETIME result;
    // datetime_from_local nulls its output before its first check, so copying the result even
    // after a failure leaves the caller a null datetime.
    const GWSTATUS rc = datetime_from_local(local, dst, zone, &result);
    *datetime = result;
    return rc == GW_OK ? GW_OK : GWE_INVALID_DATETIME;
}

GWAPI GWSTATUS GWDatetimeGetParts(const GWDATETIME *datetime, uint32_t flags,
                                  GWDATETIMEPARTS *parts) {
    if (!parts) return datetime ? GWE_NULL_BUFFER : GWE_INVALID_DATETIME;
    std::memset(parts, 0, sizeof *parts);
    if (!datetime) return GWE_INVALID_DATETIME;
    if (flags_conflict(flags)) return GWE_BAD_FLAGS;
    int32_t zone;
    bool dst;
    stored_zone(*datetime, &zone, &dst);
    // A value lacking its date or its time keeps the zone from stored_zone; the two flags then
    // have no effect.
    if ((flags & (GWDTF_LOCAL | GWDTF_GMT)) && datetime->date != kNoWord &&
        datetime->ticks != kNoWord) {
        const GWSTATUS rc = platform_zone(&zone, &dst);
        if (rc != GW_OK) return rc;
        if (flags & GWDTF_GMT) zone = 0;
    }
    if (datetime_to_parts(*datetime, dst, zone, parts) != GW_OK) {
        // A failed datetime_to_parts leaves -1 in the parts; clearing them makes this failure look
        // like the others here, which leave zeros.
        std::memset(parts, 0, sizeof *parts);
        return GWE_INVALID_DATETIME;
    }
    // Turns -1 into the placeholders GWDatetimeSetParts reads as absent under the same flag, so
    // the parts can be handed back with it.
    if (flags & kConflictA) {
        const int32_t noDate = (flags & GWDTF_ZERODATE) ? 0 : 1;
        for (int32_t *p : {&parts->gwYear, &parts->gwMonth, &parts->gwDay, &parts->gwWeekday})
            if (*p == -1) *p = noDate;
        for (int32_t *p : {&parts->gwHour, &parts->gwMinute, &parts->gwSecond, &parts->gwHundredth})
            if (*p == -1) *p = 0;
    }
    return GW_OK;
}

// The ticks and julian day are Greenwich time, so values from different zones compare directly
// once the zone and DST bits are masked off: 12:00 in zone 5 equals 17:00 in Greenwich on the same
// day.
GWAPI GWSTATUS GWDatetimeCompare(const GWDATETIME *first, const GWDATETIME *second,
                                 GWINT *result) {
    if (!result) return GWE_NO_RETURN;
    *result = 0;
    if (!first || !second) return GWE_INVALID_DATETIME;
    // Without two dates the answer stays 0 with GW_OK, even when the times differ, so 0 alone does
    // not prove equality.
    if (first->date == kNoWord || second->date == kNoWord) return GW_OK;
    *result = compare(first->date & kDateJulianMask, second->date & kDateJulianMask);
    if (*result == 0 && first->ticks != kNoWord && second->ticks != kNoWord)
        *result = compare(first->ticks, second->ticks);
    return GW_OK;
}

GWAPI GWSTATUS GWDatetimeGetDiff(const GWDATETIME *first, const GWDATETIME *second, int unit,
                                 GWINT *result) {
    if (!result) return GWE_NO_RETURN;
    *result = 0;
    if (!first || !second) return GWE_INVALID_DATETIME;
    if (unit < GWDTUNIT_YEAR || unit > GWDTUNIT_ZONE) return GWE_OVERFLOW;
    const bool bothDates = first->date != kNoWord && second->date != kNoWord;
    const bool bothTimes = first->ticks != kNoWord && second->ticks != kNoWord;
    // Stays 0 unless both dates are there, so the time units below can still work from the ticks
    // alone.
    const int64_t days = bothDates ? int64_t(first->date & kDateJulianMask) -
                                         int64_t(second->date & kDateJulianMask)
                                   : 0;
    switch (unit) {
    case GWDTUNIT_YEAR:
    case GWDTUNIT_MONTH:
    case GWDTUNIT_WEEKDAY: {
        if (!bothDates) return GW_OK;
        GWDATETIMEPARTS a, b;
        if (datetime_parts_in_own_zone(*first, &a) != GW_OK ||
            datetime_parts_in_own_zone(*second, &b) != GW_OK)
            return GWE_INVALID_DATETIME;
        // Calendar fields are subtracted, not elapsed time: 1 January 2000 less 31 December 1999
        // is 1 year and 1 month, though one day apart.
        const int64_t years = int64_t(a.gwYear) - b.gwYear;
        if (unit == GWDTUNIT_YEAR) return deliver(years, result);
        if (unit == GWDTUNIT_MONTH) return deliver(12 * years + a.gwMonth - b.gwMonth, result);
        return deliver(int64_t(a.gwWeekday) - b.gwWeekday, result);
    }
    case GWDTUNIT_DAY:
        return bothDates ? deliver(days, result) : GW_OK;
    case GWDTUNIT_ZONE:
        if (!bothDates) return GW_OK;
        // Subtracts zone numbers with east positive, so 5 hours east less 5 hours west is 10. A
        // quarter hour counts 1500 here, not 15 minutes.
        return deliver(int64_t(-zone_of_word(first->date)) + zone_of_word(second->date), result);
    default: {
        if (!bothTimes) return GW_OK;
        // The whole difference first, then the unit, so that no part of it
        // is truncated on its own.
        const int64_t hundredths =
            int64_t(first->ticks) - int64_t(second->ticks) + kTicksPerDay * days;
        // The index needs the four time units to follow each other from GWDTUNIT_HOUR, longest
        // first. Division truncates toward zero, so -90 minutes is -1 hour. In hundredths the
        // result saturates once the values lie 249 days apart.
        static const int64_t kPer[] = {360000, 6000, 100, 1};
        return deliver(hundredths / kPer[unit - GWDTUNIT_HOUR], result);
    }
    }
}

// Applies the time first and carries whole days, then moves the julian day, and last moves months
// and years on the local date. The months come last so that the day is clipped to the month
// finally reached.
GWAPI GWSTATUS GWDatetimeAdjust(GWDATETIME *datetime, const GWDATETIMEPARTS *adjustment) {
    if (!datetime || !adjustment) return GWE_INVALID_DATETIME;
    const GWDATETIME value = *datetime;
    const bool hasDate = value.date != kNoWord;
    const bool hasTime = value.ticks != kNoWord;
    int64_t ticks = value.ticks;
    int64_t carry = 0;
    if (hasTime) {
        int64_t t = ticks + int64_t(adjustment->gwHour) * 360000 +
                    int64_t(adjustment->gwMinute) * 6000 + int64_t(adjustment->gwSecond) * 100 +
                    adjustment->gwHundredth;
        // Strictly greater, so a sum of exactly 24:00 stays on its day. 23:00 plus 2 hours is
        // 9000000 ticks: carry 1 and 360000, which is 01:00.
        if (t > kTicksPerDay) {
            carry = t / kTicksPerDay;
            t %= kTicksPerDay;
        } else if (t < 0) {
            // 01:00 less 2 hours is -360000 ticks: the quotient 0 less 1 gives carry -1, and the
            // ticks become 8280000, which is 23:00.
            carry = t / kTicksPerDay - 1;
            t = kTicksPerDay + t % kTicksPerDay;
        }
        ticks = t;
    }
    if (!hasDate) {
        datetime->ticks = static_cast<uint32_t>(ticks);  // a time of day wraps within the day
        return GW_OK;
    }
    // Returns before the julian range check, so a date below kFirstJulian, such as the minimum
    // constant, still takes an adjustment that stays within its day.
    if (carry == 0 && adjustment->gwDay == 0 && adjustment->gwMonth == 0 &&
        adjustment->gwYear == 0) {
        datetime->ticks = static_cast<uint32_t>(ticks);
        return GW_OK;
    }
    // Days move the Greenwich day while months move the local date, so across a daylight-saving
    // change days keep the Greenwich time and months keep the local clock time.
    const int64_t julian = int64_t(value.date & kDateJulianMask) + carry + adjustment->gwDay;
    if (julian < kFirstJulian || julian > kLastJulian) {
        set_constant(datetime, julian < kFirstJulian ? GWDTCONST_MINIMUM : GWDTCONST_MAXIMUM);
        return GWE_OVERFLOW;
    }
    int32_t zone;
    bool dst;
    stored_zone(value, &zone, &dst);
    GWDATETIME moved;
    moved.ticks = static_cast<uint32_t>(ticks);
    // The zone and DST bits are carried over, as the moved value must be read by the same rule as
    // the old one.
    moved.date = static_cast<uint32_t>(julian) | (value.date & ~kDateJulianMask);
    GWDATETIMEPARTS parts;
    if (datetime_to_parts(moved, dst, zone, &parts) != GW_OK) return GWE_INVALID_DATETIME;

    const int64_t months = int64_t(parts.gwYear) * 12 + (parts.gwMonth - 1) + adjustment->gwMonth +
                           12 * int64_t(adjustment->gwYear);
    // Rounds down for negative totals too, so -1 month falls in year -1 and is refused, where
    // plain division would give year 0.
    const int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    if (year < 1 || year > kLastYear) {
        set_constant(datetime, year < 1 ? GWDTCONST_MINIMUM : GWDTCONST_MAXIMUM);
        return GWE_OVERFLOW;
    }
    LocalTime local;
    local.value[kYear] = year;
    // 31 January 2024 plus one month is 24289 months: year 2024, month 2, and the day is then cut
    // to 29.
    local.value[kMonth] = months - year * 12 + 1;
    local.value[kDay] = parts.gwDay;
    const int32_t time[] = {parts.gwHour, parts.gwMinute, parts.gwSecond, parts.gwHundredth};
    for (int i = 0; i < 4; ++i) {
        local.value[kHour + i] = time[i];
        local.absent[kHour + i] = !hasTime;
    }
    // A day the month does not have becomes its last day.
    local.value[kDay] = std::min<int64_t>(local.value[kDay], month_length(year, local.value[kMonth]));
    // Tries at most days 31 to 28. A refused day of 28 or less, such as 5 September 1752, ends the
    // loop at once, and the caller's value is written only on success.
    for (;;) {
        GWDATETIME result;
        if (datetime_from_local(local, dst, zone, &result) == GW_OK) {
            *datetime = result;
            return GW_OK;
        }
        if (--local.value[kDay] < 28) return GWE_INVALID_DATETIME;
    }
}

}  // extern "C"
