// Datetime text and numbers (see iso_datetime.h).
#include "iso_datetime.h"

#include <cmath>
#include <cstdio>

namespace nsqlite {
namespace {

// Converts GWDATETIME values to and from ISO text, and from Unix seconds and Julian days. The date
// word holds a Julian day number, the ticks word hundredths of a second since midnight, and
// kNoWord in one of them marks that half as absent. Text passes through GWDATETIMEPARTS and the
// runtime's functions, while the numeric forms compute both words directly. The text readers share
// a position that moves past whatever they accept, and datetime_from_text succeeds only if it ends
// at the end of the text.
constexpr uint32_t kNoWord = 0xFFFFFFFFu;
constexpr int64_t kUnixEpochDay = 2440588;  // Julian day number of 1970-01-01
// 24 x 60 x 60 seconds of 100 ticks each.
constexpr uint32_t kTicksPerDay = 8640000;

// Fixed-width unsigned number of `width` digits at text[*at].
bool number(const char *text, std::size_t length, std::size_t *at, int width, int *out) {
    // Position and result change only once all digits are there; a sign, a blank or a short field
    // fails and leaves both as they were.
    int value = 0;
    for (int i = 0; i < width; ++i) {
        const std::size_t p = *at + std::size_t(i);
        if (p >= length || text[p] < '0' || text[p] > '9') return false;
        value = value * 10 + (text[p] - '0');
    }
    *at += std::size_t(width);
    *out = value;
    return true;
}

bool expect(const char *text, std::size_t length, std::size_t *at, char c) {
    if (*at < length && text[*at] == c) {
        ++*at;
        return true;
    }
    return false;
}

// "HH:MM[:SS[.fff]]" into the parts.
bool read_time(const char *text, std::size_t length, std::size_t *at, GWDATETIMEPARTS *parts) {
    if (!number(text, length, at, 2, &parts->gwHour) || !expect(text, length, at, ':') ||
        !number(text, length, at, 2, &parts->gwMinute))
        return false;
    // Seconds are optional, and the caller's parts start at -1, so a text like "12:30" needs
    // explicit zeros here.
    parts->gwSecond = 0;
    parts->gwHundredth = 0;
    if (expect(text, length, at, ':')) {
        if (!number(text, length, at, 2, &parts->gwSecond)) return false;
        if (expect(text, length, at, '.')) {
            int digits = 0, hundredths = 0;
            while (*at < length && text[*at] >= '0' && text[*at] <= '9') {
                if (digits < 2) hundredths = hundredths * 10 + (text[*at] - '0');
                ++digits;
                ++*at;
            }
            if (digits == 0) return false;
            // A single digit is tenths: ".5" gives 50. With more digits the first two count and
            // the rest are read but not rounded, so ".057" gives 5 and ".999" gives 99.
            parts->gwHundredth = digits == 1 ? hundredths * 10 : hundredths;
        }
    }
    // Only upper limits need checking, as number cannot return a negative value. "24:00" and a
    // leap second of 60 are refused.
    return parts->gwHour < 24 && parts->gwMinute < 60 && parts->gwSecond < 60;
}

}  // namespace

bool datetime_to_text(const GWDATETIME &value, std::string *text) {
    text->clear();
    if (datetime_is_null(value)) return false;
    GWDATETIMEPARTS p;
    if (GWDatetimeGetParts(&value, GWDTF_GMT, &p) != 0) return false;
    char buffer[48];
    int n = 0;
    // Without a date n stays 0, so the time is written at the start of the buffer and without the
    // separating blank.
    const bool hasDate = value.date != kNoWord, hasTime = value.ticks != kNoWord;
    if (hasDate)
        n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.gwYear, p.gwMonth, p.gwDay);
    if (hasTime) {
        n += std::snprintf(buffer + n, sizeof buffer - std::size_t(n), "%s%02d:%02d:%02d",
                           hasDate ? " " : "", p.gwHour, p.gwMinute, p.gwSecond);
        if (p.gwHundredth > 0)
            n += std::snprintf(buffer + n, sizeof buffer - std::size_t(n), ".%02d", p.gwHundredth);
    }
    text->assign(buffer, std::size_t(n));
    return true;
}

bool datetime_from_text(const char *text, std::size_t length, GWDATETIME *out) {
    out->date = out->ticks = kNoWord;
    while (length && text[length - 1] == ' ') --length;
    std::size_t at = 0;
    while (at < length && text[at] == ' ') ++at;
    // Parts the text does not supply stay -1: a date alone reaches GWDatetimeSetParts without
    // hours, a time alone without a year.
    GWDATETIMEPARTS parts = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0};
    bool hasDate = false, hasTime = false;
    // A hyphen after four characters marks a date; a time alone has a digit there, as in "12:30".
    if (at + 4 < length && text[at + 4] == '-') {
        if (!number(text, length, &at, 4, &parts.gwYear) || !expect(text, length, &at, '-') ||
            !number(text, length, &at, 2, &parts.gwMonth) || !expect(text, length, &at, '-') ||
            !number(text, length, &at, 2, &parts.gwDay))
            return false;
        // A coarse check that allows 31 days in every month; a failure of GWDatetimeSetParts below
        // also rejects the text.
        if (parts.gwMonth < 1 || parts.gwMonth > 12 || parts.gwDay < 1 || parts.gwDay > 31)
            return false;
        hasDate = true;
        if (at < length && (text[at] == ' ' || text[at] == 'T')) {
            ++at;
            if (!read_time(text, length, &at, &parts)) return false;
            hasTime = true;
        }
    } else {
        if (!read_time(text, length, &at, &parts)) return false;
        hasTime = true;
    }
    int offsetMinutes = 0;
    if (at < length && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
    } else if (at < length && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        int hours = 0, minutes = 0;
        if (!number(text, length, &at, 2, &hours) || !expect(text, length, &at, ':') ||
            !number(text, length, &at, 2, &minutes))
            return false;
        offsetMinutes = sign * (hours * 60 + minutes);
    }
    if (at != length) return false;
    if (GWDatetimeSetParts(out, &parts, GWDTF_GMT) != 0) return false;
    // The offset is subtracted to reach Greenwich time: "2024-01-01 01:00+02:00" has an offset of
    // 120, is shifted by -120 minutes and becomes 23:00 of the day before.
    if (offsetMinutes && hasDate && hasTime) {
        GWDATETIMEPARTS shift = {0, 0, 0, 0, 0, -offsetMinutes, 0, 0, 0, 0};
        if (GWDatetimeAdjust(out, &shift) != 0) return false;
    }
    return true;
}

bool datetime_from_unix(int64_t seconds, GWDATETIME *out) {
    int64_t days = seconds / 86400, rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 second gives day 0
    // and rest -1, corrected to day -1 and 86399, the last second of 1969-12-31.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const int64_t julian = kUnixEpochDay + days;
    // Checked while still signed and 64 bits wide, because the cast below would wrap a negative or
    // oversized day.
    if (julian < 1721058 || julian > 0xFFFFFF) return false;
    out->date = uint32_t(julian);
    out->ticks = uint32_t(rest * 100);
    return true;
}

bool datetime_from_julian_day(double julianDay, GWDATETIME *out) {
    if (!std::isfinite(julianDay)) return false;
    const double shifted = julianDay + 0.5;  // days start at midnight, not noon
    // Julian day 2440587.5 becomes 2440588.0: day 2440588 with 0 ticks, midnight of 1970-01-01,
    // the same day number as kUnixEpochDay.
    double day = std::floor(shifted);
    double ticks = std::nearbyint((shifted - day) * kTicksPerDay);
    // Rounding can reach a full day: a fraction of 0.99999999 gives 8639999.9, rounded to 8640000,
    // which must become tick 0 of the next day.
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        day += 1;
    }
    if (day < 1721058 || day > double(0xFFFFFF)) return false;
    out->date = uint32_t(day);
    out->ticks = uint32_t(ticks);
    return true;
}

}  // namespace nsqlite
