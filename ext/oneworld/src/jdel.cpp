// libjdel: MATH_NUMERIC and JDEDATE values and the small text utilities.
// Nothing here allocates; every pointer is checked and every text read bounded.
#include "jdel.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "mn_text.h"

namespace {

// A plain range test that holds for negative char values and in any locale, unlike isdigit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Counts days from 1970-01-01 in the Gregorian calendar. For 1970-01-01 itself, y becomes 1969,
// era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 gives 0.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // January and February count to the previous year, which puts the leap day at the end of the
    // year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // March becomes month 0 and February month 11. The day is only added, so day 0 yields the day
    // before the first.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

namespace ow {

// Checks a value and cuts its digits at the decimal point: "1234" with 2 decimals gives "12" and
// "34". The parts are cleared first, so an invalid value leaves them empty. Neither pointer may be
// null here; the callers check.
int mn_split(const MATH_NUMERIC *m, MnParts *out) {
    out->negative = false;
    out->intDigits.clear();
    out->fracDigits.clear();
    const size_t n = strnlen(m->digits, sizeof m->digits);
    // No NUL within the 33 bytes means the text is unterminated.
    if (n == sizeof m->digits) return MN_INVALID;
    if (m->decimals < 0 || m->decimals > MN_MAX_DIGITS) return MN_INVALID;
    if (m->length < 0 || m->length > MN_MAX_DIGITS) return MN_INVALID;
    if (m->sign != 0 && m->sign != '-') return MN_INVALID;
    for (size_t i = 0; i < n; i++)
        if (!is_digit(m->digits[i])) return MN_INVALID;
    // Tested after the checks, so a malformed value is refused even when its length is 0.
    if (m->length == 0) return MN_OK;  // carries no value: zero
    const size_t dec = static_cast<size_t>(m->decimals);
    std::string all(m->digits, n);
    // Small fractions are stored without leading zeros: "5" with 2 decimals is padded to "05",
    // giving no integer digits and the fraction "05".
    if (all.size() < dec) all.insert(0, dec - all.size(), '0');
    out->intDigits = all.substr(0, all.size() - dec);
    out->fracDigits = all.substr(all.size() - dec);
    size_t lead = out->intDigits.find_first_not_of('0');
    out->intDigits = lead == std::string::npos ? std::string() : out->intDigits.substr(lead);
    // Zero never keeps a minus sign, so a stored -0.00 is formatted as "0.00".
    bool zero = out->intDigits.empty() && out->fracDigits.find_first_not_of('0') == std::string::npos;
    out->negative = m->sign == '-' && !zero;
    return MN_OK;
}

// The inverse of mn_split: "12" and "50" become digits "1250", decimals 2, length 4. On overflow
// it returns before touching m.
int mn_assign(MATH_NUMERIC *m, bool negative, const std::string &intDigits, const std::string &fracDigits) {
    std::string all = intDigits + fracDigits;
    size_t lead = all.find_first_not_of('0');
    // Zero keeps one digit, so its length is 1 and it stays distinct from length 0, which means no
    // value.
    all = lead == std::string::npos ? std::string("0") : all.substr(lead);
    // The fraction needs its own limit: 40 decimals that are zero except the last strip down to
    // one digit, yet the decimals would exceed what mn_split accepts.
    if (all.size() > MN_MAX_DIGITS || fracDigits.size() > MN_MAX_DIGITS) return MN_OVERFLOW;
    ZeroMathNumeric(m);
    memcpy(m->digits, all.data(), all.size());
    m->decimals = static_cast<int16_t>(fracDigits.size());
    m->length = static_cast<int16_t>(all.size());
    m->sign = negative && all != "0" ? '-' : 0;
    return MN_OK;
}

}  // namespace ow

extern "C" {

void ZeroMathNumeric(MATH_NUMERIC *m) {
    if (m) memset(m, 0, sizeof *m);
}

// memmove allows the two values to overlap or be the same.
void MathCopy(MATH_NUMERIC *d, const MATH_NUMERIC *s) {
    if (d && s) memmove(d, s, sizeof *d);
}

// dest must hold MN_TEXT_MAX bytes, as no size is passed. An invalid value leaves an empty string
// there.
int FormatMathNumeric(char *dest, const MATH_NUMERIC *m) {
    if (!dest || !m) return MN_FAILED;
    ow::MnParts p;
    if (int rc = ow::mn_split(m, &p)) {
        dest[0] = 0;
        return rc;
    }
    std::string text;
    if (p.negative) text += '-';
    text += p.intDigits.empty() ? std::string("0") : p.intDigits;
    if (!p.fracDigits.empty()) text += '.' + p.fracDigits;
    // mn_split bounds both parts, so the text always fits MN_TEXT_MAX.
    memcpy(dest, text.c_str(), text.size() + 1);
    return MN_OK;
}

// Accepts an optional sign and forms such as "5." and ".5", but no exponent or digit grouping. On
// any failure m keeps its old value.
int ParseNumericString(MATH_NUMERIC *m, const char *text) {
    if (!m || !text) return MN_FAILED;
    const char *p = text;
    while (*p == ' ' || *p == '\t') p++;
    // Blank text is valid and gives length 0, the "no value" state, not the number zero.
    if (*p == 0) {
        ZeroMathNumeric(m);
        return MN_OK;
    }
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    std::string intDigits, fracDigits;
    while (is_digit(*p)) {
        intDigits += *p++;
        // Bounds memory on endless digit runs. Leading zeros count here, although mn_assign later
        // drops them.
        if (intDigits.size() > 4096) return MN_OVERFLOW;
    }
    if (*p == '.') {
        p++;
        while (is_digit(*p)) {
            fracDigits += *p++;
            if (fracDigits.size() > 4096) return MN_OVERFLOW;
        }
    }
    if (intDigits.empty() && fracDigits.empty()) return MN_INVALID;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != 0) return MN_INVALID;
    MATH_NUMERIC result;
    int rc = ow::mn_assign(&result, negative, intDigits, fracDigits);
    if (rc == MN_OK) *m = result;
    return rc;
}

// Clamps to the int32 range and cuts off the fraction. With MN_OVERFLOW out is still written:
// 12.50 stores 12 and returns MN_OVERFLOW. An invalid value leaves out alone.
int MathNumericToLong(const MATH_NUMERIC *m, int32_t *out) {
    if (!m || !out) return MN_FAILED;
    ow::MnParts p;
    if (int rc = ow::mn_split(m, &p)) return rc;
    int rc = MN_OK;
    int64_t v = 0;
    for (char c : p.intDigits) {
        v = v * 10 + (c - '0');
        // 2147483648 must pass, since its negative is INT32_MIN. Stopping just above it keeps 32
        // digits from overflowing the int64.
        if (v > int64_t(INT32_MAX) + 1) break;
    }
    if (p.negative) v = -v;
    if (v > INT32_MAX) { v = INT32_MAX; rc = MN_OVERFLOW; }
    if (v < INT32_MIN) { v = INT32_MIN; rc = MN_OVERFLOW; }
    if (p.fracDigits.find_first_not_of('0') != std::string::npos) rc = MN_OVERFLOW;
    *out = static_cast<int32_t>(v);
    return rc;
}

int LongToMathNumeric(int32_t value, MATH_NUMERIC *m) {
    if (!m) return MN_FAILED;
    // Widened first, because -INT32_MIN does not fit in 32 bits.
    int64_t v = value;
    bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    return ow::mn_assign(m, negative, digits, std::string());
}

int IsJDEDATENull(const JDEDATE *d) {
    return !d || (d->nYear == 0 && d->nMonth == 0 && d->nDay == 0);
}

void JDEDATEToday(JDEDATE *d) {
    if (!d) return;
    const char *fixed = getenv("OW_STANDIN_TODAY");
    int y, mo, da;
    char tail;
    // The extra %c catches trailing text: "2024-05-01x" converts four items instead of three, so
    // the clock is used.
    if (fixed && sscanf(fixed, "%4d-%2d-%2d%c", &y, &mo, &da, &tail) == 3 && mo >= 1 && mo <= 12 &&
        da >= 1 && da <= 31) {
        d->nYear = static_cast<int16_t>(y);
        d->nMonth = static_cast<int16_t>(mo);
        d->nDay = static_cast<int16_t>(da);
        return;
    }
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    d->nYear = static_cast<int16_t>(tmv.tm_year + 1900);
    d->nMonth = static_cast<int16_t>(tmv.tm_mon + 1);
    d->nDay = static_cast<int16_t>(tmv.tm_mday);
}

// Positive when to is the later date: 2024-02-28 to 2024-03-01 gives 2. Two null dates give 0.
int32_t DateDifference(const JDEDATE *from, const JDEDATE *to) {
    // A null date sorts before every date: it counts as day 0001-01-00.
    auto day = [](const JDEDATE *d) {
        return IsJDEDATENull(d) ? days_from_civil(1, 1, 0) : days_from_civil(d->nYear, d->nMonth, d->nDay);
    };
    int64_t diff = day(to) - day(from);
    if (diff > INT32_MAX) return INT32_MAX;
    if (diff < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(diff);
}

// size counts the NUL: "AB" with size 5 and a blank fill gives "AB" and two blanks. A null source
// gives fill only, and longer text is cut.
void jdeStrcpyFillAndTerminate(char *d, const char *s, size_t size, char fill) {
    if (!d || size == 0) return;
    size_t n = s ? strnlen(s, size - 1) : 0;
    if (n) memmove(d, s, n);
    memset(d + n, fill, size - 1 - n);
    d[size - 1] = 0;
}

char *jdeStripTrailingBlanks(char *s) {
    if (!s) return s;
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
    return s;
}

int jdeIsBlankOrNull(const char *s) {
    if (!s) return 1;
    for (; *s; s++)
        if (*s != ' ') return 0;
    return 1;
}

int GetLocalComputerName(char *buf, int size) {
    if (!buf || size <= 0) return 0;
    // Zeroed and passed one byte short, so a cut host name still ends in a NUL.
    char host[256] = {0};
    const char *name = getenv("OW_STANDIN_COMPUTER");
    if (!name) {
        if (gethostname(host, sizeof host - 1) != 0) strcpy(host, "localhost");
        name = host;
    }
    jdeStrcpyFillAndTerminate(buf, name, static_cast<size_t>(size), 0);
    return 1;
}

}  // extern "C"
