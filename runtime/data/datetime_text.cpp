// Datetime text: the parser behind GWDatetimeFromStream and the formatter
// behind GWStreamFromDatetime, both by the international settings (date
// order, separators, AM and PM strings, 12- or 24-hour clock).
//
// Numbers are bounded runs of digits, so no year or hour can wrap; a
// fraction of a second is read by position ("45.5" is 50 hundredths); an
// empty AM or PM string, or separator, never matches.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/codes.h"
#include "data/datetime_calc.h"
#include "data/datetime_settings.h"
#include "data/stream.h"
#include "data/stream_convert.h"
#include "data/translate.h"
#include "plat/guard.h"

using namespace gw;

namespace {

constexpr int64_t kNumberLimit = 999999999;  // larger numbers are refused, not cut

struct Intl {
    int order = 1;  // 1 month-day-year, 2 day-month-year, 3 year-month-day
    bool hour24 = false;
    std::string dateSeparator, timeSeparator, decimalSeparator, am, pm;
};

// Takes the text up to its stated length, 10 bytes or the first NUL, whichever is least, and
// converts it to VMBCS, the format of the parsed and built text, so that separators can be
// compared byte by byte.
std::string setting_text(const char *field, uint32_t length) {
    std::string out;
    const size_t n = strnlen(field, length < 10 ? length : 10);
    text_append_vmbcs_forced(GWSTREAMFMT_NATIVE, std::string_view(field, n), out);
    return out;
}

GWSTATUS load_intl(Intl &intl) {
    const GWINTLFORMAT *f = GWPlatGetIntlFormat();
    if (!f) return GWE_INTL_LOAD;
    // An order outside 1 to 3 becomes 1, because the parser and the formatter both index a
    // three-row table with order - 1.
    intl.order = f->dateOrder >= 1 && f->dateOrder <= 3 ? static_cast<int>(f->dateOrder) : 1;
    intl.hour24 = (f->flags & GWINTLF_24HOUR) != 0;
    intl.dateSeparator = setting_text(f->dateSeparator, f->dateSeparatorLength);
    intl.timeSeparator = setting_text(f->timeSeparator, f->timeSeparatorLength);
    intl.decimalSeparator = setting_text(f->decimalSeparator, f->decimalSeparatorLength);
    intl.am = setting_text(f->amString, f->amLength);
    intl.pm = setting_text(f->pmString, f->pmLength);
    return GW_OK;
}

// These three know only ASCII, so they do not depend on the C locale and are defined for negative
// char values, unlike the <cctype> functions.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// In lower case, as month_name lowers the input's first three letters before comparing. Those
// three letters differ for all twelve months.
const char *const kMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                 "july",    "august",   "september", "october", "november", "december"};

// No means the item is not there, which a caller may accept; Invalid means something is there that
// cannot be read, which fails the parse.
enum class Found { No, Yes, Invalid };

// A cursor over the text: date and time each read from p_ and leave it after what they took, so
// they can run in either order. The text and the Intl are referenced, not copied, and must outlive
// the parser.
class Parser {
public:
    Parser(std::string_view text, const Intl &intl)
        : p_(text.data()), end_(text.data() + text.size()), intl_(intl) {}

    // Whether the text leads with a time (its first separator or letter is a
    // time separator); Invalid when it has none of them.
    Found time_first() const {
        // Only looks ahead and does not move p_. The time separator is tested before the date
        // separator, so when both settings are the same text, a match counts as a time. Digits
        // alone, such as "1030", are Invalid.
        for (const char *q = p_; q < end_; ++q) {
            if (*q == ':' || at(q, intl_.timeSeparator)) return Found::Yes;
            if (*q == '/' || *q == '-' || is_letter(*q) || at(q, intl_.dateSeparator))
                return Found::No;
        }
        return Found::Invalid;
    }

    Found date(LocalTime &local) {
        skip_blanks();
        const char *start = p_;
        int64_t first = 0;
        int month = 0;
        Found n = number(first);
        if (n == Found::Invalid) return n;
        if (n == Found::Yes) {
            // The separator is consumed before the next number is read; otherwise number would
            // take the '-' of "15-1-2024" for a minus sign.
            if (date_separator()) {
                int64_t second = 0, third = 0;
                if (number(second) != Found::Yes || !date_separator() || number(third) != Found::Yes)
                    return Found::Invalid;
                // The rows give year, month and day for each date order: "3/4/2024" is 4 March
                // under order 1 and 3 April under order 2. Under order 3 it becomes day 2024,
                // which datetime_from_local refuses.
                const int64_t order[3][3] = {{third, first, second},   // month/day/year
                                             {third, second, first},   // day/month/year
                                             {first, second, third}};  // year/month/day
                return set_date(local, order[intl_.order - 1]);
            }
            skip_blanks();
            month = month_name();
            if (month == 0) return Found::Invalid;  // '15 January' or nothing
        } else {
            month = month_name();
            if (month == 0) {
                // Neither a number nor a month: the cursor goes back, and the caller decides
                // whether a date was needed.
                p_ = start;
                return Found::No;
            }
            if (p_ < end_ && *p_ == ',') ++p_;
            skip_blanks();
            if (number(first) != Found::Yes) return Found::Invalid;
        }
        // The year of the named forms, when one follows.
        if (first < 99 && p_ < end_ && *p_ == ',') ++p_;
        skip_blanks();
        const char *before = p_;
        int64_t year = 0;
        bool hasYear = false;
        const Found y = number(year);
        if (y == Found::Invalid) return y;
        if (y == Found::Yes) {
            // In "15 January 10:30" the 10 has already been read as a possible year; the ':' after
            // it shows it is the hour, so the cursor returns for time to read it.
            if (p_ < end_ && (*p_ == ':' || at(p_, intl_.timeSeparator))) {
                p_ = before;  // the start of the time, not a year
            } else {
                hasYear = true;
            }
        }
        int64_t day = first;
        if (!hasYear) {
            // With no year after it, a number of 100 or more is itself the year: "January 2024" is
            // 1 January 2024. A smaller one is the day, and the year is 0, which set_date
            // completes like other two-digit years.
            if (first >= 100) {
                year = first;
                day = 1;
            } else {
                year = 0;
            }
        }
        const int64_t ymd[3] = {year, month, day};
        return set_date(local, ymd);
    }

    Found time(LocalTime &local) {
        skip_blanks();
        // A digit is required here because number would also accept a sign.
        if (p_ >= end_ || !is_digit(*p_)) return Found::No;
        int64_t hour = 0, minute = 0, second = 0, hundredth = 0;
        // The result can be ignored: a digit is certain, and a number that is too large is left at
        // kNumberLimit, which the hour check below refuses.
        number(hour);
        if (time_separator()) {
            if (number(minute) != Found::Yes) return Found::Invalid;
            if (time_separator()) {
                if (number(second) != Found::Yes) return Found::Invalid;
                if (fraction_separator()) {
                    // Positional digits: the first two are tenths and hundredths.
                    if (p_ >= end_ || !is_digit(*p_)) return Found::Invalid;
                    // The first digit counts tens of hundredths, the second single ones, and the
                    // rest are passed over: ".567" is 56.
                    hundredth = (*p_++ - '0') * 10;
                    if (p_ < end_ && is_digit(*p_)) hundredth += *p_++ - '0';
                    while (p_ < end_ && is_digit(*p_)) ++p_;
                }
            }
        }
        skip_blanks();
        // 3 PM becomes 15 and 12 PM stays 12, while 12 AM becomes 0. An hour above 12 with a PM
        // text is kept as it is.
        if (at_ignoring_case(intl_.pm)) {
            p_ += intl_.pm.size();
            if (hour < 12) hour += 12;
        } else if (at_ignoring_case(intl_.am)) {
            p_ += intl_.am.size();
            if (hour == 12) hour = 0;
        }
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return Found::Invalid;
        const int64_t values[4] = {hour, minute, second, hundredth};
        // Minutes, seconds and hundredths not written are 0 and marked present, so "10:" style
        // parts are not filled from the clock.
        for (int i = 0; i < 4; ++i) {
            local.value[kHour + i] = values[i];
            local.absent[kHour + i] = false;
        }
        return Found::Yes;
    }

private:
    bool at(const char *q, const std::string &s) const {
        // The empty test matters because memcmp over zero bytes reports a match, and consume would
        // then succeed without moving.
        return !s.empty() && static_cast<size_t>(end_ - q) >= s.size() &&
               std::memcmp(q, s.data(), s.size()) == 0;
    }

    bool at(const std::string &s) const { return at(p_, s); }

    bool at_ignoring_case(const std::string &s) const {
        if (s.empty() || static_cast<size_t>(end_ - p_) < s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (lower(p_[i]) != lower(s[i])) return false;
        return true;
    }

    void skip_blanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Consumes one of the characters, or else one of the settings' texts.
    bool consume(std::string_view characters, std::initializer_list<const std::string *> texts) {
        // The fixed characters work whatever the settings say, so "1/2/2024" is read even where
        // the date separator is a dot.
        if (p_ < end_ && characters.find(*p_) != std::string_view::npos) {
            ++p_;
            return true;
        }
        for (const std::string *text : texts) {
            if (at(*text)) {
                p_ += text->size();
                return true;
            }
        }
        return false;
    }

    bool date_separator() { return consume("/-", {&intl_.dateSeparator}); }
    bool time_separator() { return consume(":", {&intl_.timeSeparator}); }
    bool fraction_separator() {
        // The decimal separator is tried before the time separator, but both start the same
        // positional fraction, so "10:30:45:50" reads as 50 hundredths.
        return consume(":", {&intl_.decimalSeparator, &intl_.timeSeparator});
    }

    // A decimal number as strtol reads one (white space, a sign, digits),
    // bounded: No when there are no digits (nothing is consumed), Invalid
    // when it is too large to be any part of a datetime.
    Found number(int64_t &value) {
        const char *q = p_;
        while (q < end_ && (*q == ' ' || (*q >= '\t' && *q <= '\r'))) ++q;
        bool negative = false;
        if (q < end_ && (*q == '+' || *q == '-')) negative = *q++ == '-';
        if (q >= end_ || !is_digit(*q)) return Found::No;
        int64_t v = 0;
        bool tooLarge = false;
        for (; q < end_ && is_digit(*q); ++q) {
            v = v * 10 + (*q - '0');
            // Holding v at the limit while the remaining digits are consumed keeps the
            // multiplication within int64_t for a run of digits of any length, and p_ still ends
            // after the whole number.
            if (v > kNumberLimit) {
                tooLarge = true;
                v = kNumberLimit;
            }
        }
        p_ = q;
        value = negative ? -v : v;
        return tooLarge ? Found::Invalid : Found::Yes;
    }

    // The month whose name starts here (1-12, consumed with further letters
    // of the name and one '.'), or 0.
    int month_name() {
        if (end_ - p_ < 3) return 0;
        for (int m = 0; m < 12; ++m) {
            const char *name = kMonths[m];
            if (lower(p_[0]) != name[0] || lower(p_[1]) != name[1] || lower(p_[2]) != name[2])
                continue;
            p_ += 3;
            // Takes further letters only as long as they follow the name, so "Sept." is consumed
            // whole: "Sep", then "t", then the dot.
            for (const char *rest = name + 3; *rest && p_ < end_ && *p_ == *rest; ++rest) ++p_;
            if (p_ < end_ && *p_ == '.') ++p_;
            return m + 1;
        }
        return 0;
    }

    static Found set_date(LocalTime &local, const int64_t ymd[3]) {
        // Only completes the year and marks the date present; whether the day exists is left to
        // datetime_from_local, which parse calls last.
        local.value[kYear] = complete_year(ymd[0]);
        local.value[kMonth] = ymd[1];
        local.value[kDay] = ymd[2];
        local.absent[kYear] = local.absent[kMonth] = local.absent[kDay] = false;
        return Found::Yes;
    }

    const char *p_;
    const char *end_;
    const Intl &intl_;
};

// Loads the settings, lets time_first choose which part is read first, and hands the collected
// parts to datetime_from_local in the platform's current zone. Except for a settings failure,
// errors come back as GWE_INVALID_DATETIME.
GWSTATUS parse(std::string_view text, GWDATETIME *out) {
    Intl intl;
    GWSTATUS rc = load_intl(intl);
    if (rc != GW_OK) return rc;
    LocalTime local;
    // Starts with every part absent, so that a date or time the text lacks ends up as a missing
    // word instead of as zeros.
    for (bool &a : local.absent) a = true;
    Parser parser(text, intl);
    const Found timeFirst = parser.time_first();
    if (timeFirst == Found::Invalid) return GWE_INVALID_DATETIME;
    if (timeFirst == Found::Yes) {
        // The leading part must be there, while the second may be missing but not malformed:
        // "10:30" alone is a valid time of day.
        if (parser.time(local) != Found::Yes || parser.date(local) == Found::Invalid)
            return GWE_INVALID_DATETIME;
    } else {
        if (parser.date(local) != Found::Yes || parser.time(local) == Found::Invalid)
            return GWE_INVALID_DATETIME;
    }
    int32_t zone = 0;
    bool dst = false;
    // A time alone skips the platform's zone and keeps 0 without daylight saving, so its ticks are
    // the time exactly as written.
    if (!local.date_absent() && platform_zone(&zone, &dst) != GW_OK) return GWE_INVALID_DATETIME;
    return datetime_from_local(local, dst, zone, out) == GW_OK ? GW_OK : GWE_INVALID_DATETIME;
}

// Two digits are a minimum, not a limit: 5 gives "05" and 2024 gives "2024". The buffer has room
// for the longest 64-bit number with its sign.
std::string two_digits(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

GWSTATUS format(const GWDATETIME &value, std::string &out) {
    Intl intl;
    GWSTATUS rc = load_intl(intl);
    if (rc != GW_OK) return rc;
    GWDATETIMEPARTS parts;
    // Uses the zone carried by the value, not the platform's current one, so a stored datetime
    // keeps its own local time wherever it is formatted.
    if (datetime_parts_in_own_zone(value, &parts) != GW_OK) return GWE_INVALID_DATETIME;
    // Each word is written only if it is present, with the space between them only when both are;
    // a null datetime gives an empty text and GW_OK.
    if (value.date != kNoWord) {
        const int64_t orders[3][3] = {{parts.gwMonth, parts.gwDay, parts.gwYear},
                                      {parts.gwDay, parts.gwMonth, parts.gwYear},
                                      {parts.gwYear, parts.gwMonth, parts.gwDay}};
        const int64_t *fields = orders[intl.order - 1];
        out += two_digits(fields[0]) + intl.dateSeparator + two_digits(fields[1]) +
               intl.dateSeparator + two_digits(fields[2]);
        if (value.ticks != kNoWord) out += ' ';
    }
    if (value.ticks != kNoWord) {
        int64_t hour = parts.gwHour;
        const std::string *marker = nullptr;
        if (!intl.hour24) {
            // The marker is chosen before the hour is reduced, since 0 and 12 both print as 12:
            // hour 0 gives 12 with the AM text, 12 gives 12 with the PM text, and 13 gives 01 with
            // the PM text.
            marker = hour < 12 ? &intl.am : &intl.pm;
            if (hour == 0) hour = 12;
            if (hour > 12) hour -= 12;
        }
        out += two_digits(hour) + intl.timeSeparator + two_digits(parts.gwMinute) +
               intl.timeSeparator + two_digits(parts.gwSecond);
        // Hundredths are printed only when they are not 0, always as two digits, so 5 hundredths
        // are written "05" and read back as 5.
        if (parts.gwHundredth != 0) out += intl.decimalSeparator + two_digits(parts.gwHundredth);
        if (marker) out += ' ' + *marker;
    }
    return GW_OK;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWDatetimeFromStream(GWDATETIME *datetime, const GWSTREAM *stream) {
    if (!datetime) return GWE_INVALID_DATETIME;
    // Set to null before the stream is looked at, so every failure below leaves a null datetime.
    datetime->ticks = datetime->date = kNoWord;
    if (!stream) return GWE_INVALID_DATETIME;
    return guarded(GWE_INVALID_DATETIME, [&] {
        ScopedStream text;
        if (stream_convert(&text.s, stream, GWSTREAMFMT_VMBCS, GWCONVF_SHARE | GWCONVF_KEEPDEST) !=
            GW_OK)
            return GWE_INVALID_DATETIME;
        // Parsed into a local value, so the caller's datetime changes from null only after the
        // whole parse succeeds.
        GWDATETIME result;
        const GWSTATUS rc =
            parse(std::string_view(stream_data(&text.s), stream_data_length(&text.s)), &result);
        if (rc == GW_OK) *datetime = result;
        return rc;
    });
}

GWAPI GWSTATUS GWStreamFromDatetime(GWSTREAM *stream, const GWDATETIME *datetime,
                                    uint32_t format) {
    if (!stream) return GWE_INVALID_STREAM;
    if (format == 0) return GWE_NO_FORMAT;
    if (!datetime) return GWE_INVALID_DATETIME;
    return guarded(GWE_MEMORY, [&] {
        std::string text;
        // The :: is needed because the parameter named format hides the function.
        GWSTATUS rc = ::format(*datetime, text);
        if (rc != GW_OK) return rc;
        // The text is first built in a stream of its own, so the caller's stream is not touched
        // before formatting has succeeded; the last step converts it to the requested format.
        ScopedStream built;
        rc = stream_assign(&built.s, GWSTREAMFMT_VMBCS, text.data(),
                           static_cast<uint32_t>(text.size()));
        if (rc != GW_OK) return rc;
        return stream_convert(stream, &built.s, format, GWCONVF_KEEPDEST);
    });
}

}  // extern "C"
