// The process locale and the local time zone, for the international
// settings and GWCharInfo.
//
// Code pages (the character set of LC_CTYPE, matched ignoring case, '-'
// and '_'):
//   UTF-8 65001; ISO-8859-1 ... -9 28591 ... 28599, ISO-8859-13 28603,
//   ISO-8859-15 28605; CP125x / WINDOWS-125x 125x; ANSI_X3.4-1968 and
//   ASCII 20127; KOI8-R 20866; KOI8-U 21866; EUC-JP 20932; SHIFT_JIS 932;
//   GB2312 and GBK 936; GB18030 54936; BIG5 and BIG5-HKSCS 950;
//   EUC-KR 51949; TIS-620 874.  Any other character set answers 0.
// A locale that is not installed still gives the character set its name
// carries ("fr_CA.UTF-8" -> 65001); without one it counts as ASCII.
#include "plat/sys_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <time.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "plat/ascii.h"
#include "plat/intl.h"

namespace gw {
namespace {

// The locale name the environment gives a category, as setlocale(category,
// "") takes it.
std::string env_locale(const char *categoryVariable) {
    // LC_ALL overrides the category's own variable, which overrides LANG. An empty value counts as
    // unset: with LC_ALL empty, LC_TIME unset and LANG=de_DE.UTF-8, the answer for LC_TIME is
    // de_DE.UTF-8.
    for (const char *variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char *value = getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

// The rfind calls with position 0 are prefix tests, so C.UTF-8 counts as the C locale although its
// character set differs.
bool is_c_locale(const std::string &name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

// One category of the environment's locale, the others being C.
class EnvLocale {
public:
    // The empty name makes newlocale read the same variables as env_locale, so name_ tells which
    // locale was asked for even when newlocale fails and locale_ is null.
    EnvLocale(int mask, const char *categoryVariable)
        : name_(env_locale(categoryVariable)),
          locale_(newlocale(mask, "", static_cast<locale_t>(nullptr))) {}
    ~EnvLocale() {
        if (locale_) freelocale(locale_);
    }
    // The destructor frees locale_, so a copy would free the same handle twice.
    EnvLocale(const EnvLocale &) = delete;
    EnvLocale &operator=(const EnvLocale &) = delete;

    // True when the category has values of its own: a locale that exists
    // and is not C or POSIX.
    bool specific() const { return locale_ && !is_c_locale(name_); }
    bool exists() const { return locale_ != nullptr; }
    const std::string &name() const { return name_; }
    // Needs a locale that exists: callers check specific() or exists() first. The text is copied
    // because it belongs to the locale, which goes with this object.
    std::string item(nl_item what) const {
        const char *value = nl_langinfo_l(what, locale_);
        return value ? value : "";
    }
    // An item that is a number held in one char (CHAR_MAX: not set).
    char number(nl_item what) const {
        const char *value = nl_langinfo_l(what, locale_);
        return value ? *value : CHAR_MAX;
    }

private:
    std::string name_;
    locale_t locale_;
};

// Walks a strftime format: field(c) for each conversion character, with %D,
// %F, %T, %R and %r expanded, and text(c) for each literal byte.
template <typename Field, typename Text>
void scan_format(std::string_view format, Field &&field, Text &&text) {
    // Flags, widths and the E and O modifiers are skipped, so "%-d.%m.%Y" gives field d, text '.',
    // field m, text '.', field Y. Composites not listed below, such as %c, reach field()
    // unexpanded.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text(format[i]);
            continue;
        }
        ++i;
        while (i < format.size() && std::strchr("_-0^#EO123456789", format[i])) ++i;
        // A '%' with no conversion character after it ends the scan and reports nothing.
        if (i >= format.size()) return;
        switch (format[i]) {
        case '%': text('%'); break;
        // The expansions hold no further composites, so the recursion is one level deep. The
        // callbacks are passed on as the same objects, so what they gather carries over.
        case 'D': scan_format("%m/%d/%y", field, text); break;
        case 'F': scan_format("%Y-%m-%d", field, text); break;
        case 'T': scan_format("%H:%M:%S", field, text); break;
        case 'R': scan_format("%H:%M", field, text); break;
        case 'r': scan_format("%I:%M:%S %p", field, text); break;
        default: field(format[i]);
        }
    }
}

// Folds a conversion to the D, M or Y letter used in the order string; 0 marks one that plays no
// part in it, such as a weekday name.
char date_field(char conversion) {
    switch (conversion) {
    case 'd': case 'e': return 'D';
    case 'm': case 'b': case 'B': case 'h': return 'M';
    case 'y': case 'Y': return 'Y';
    default: return 0;
    }
}

void apply_dates(const EnvLocale &locale, GWINTLFORMAT &record) {
    const std::string am = locale.item(AM_STR);
    const std::string pm = locale.item(PM_STR);
    if (!am.empty()) intl_set_text(record.amString, am);  // 24-hour locales have none
    if (!pm.empty()) intl_set_text(record.pmString, pm);

    // Only the first appearance of each of D, M and Y counts, and the separator is the literal
    // text between the first and the second. "%d.%m.%Y" gives order DMY and separator "."; in "%a
    // %d/%m/%Y" the blank after the weekday is dropped because order is still empty then.
    std::string order, separator;
    scan_format(locale.item(D_FMT),
                [&](char c) {
                    const char f = date_field(c);
                    if (f && order.find(f) == std::string::npos) order += f;
                },
                [&](char c) {
                    if (order.size() == 1) separator += c;
                });
    // Any other order, such as YDM or one lacking a part, leaves the record's dateOrder as it was.
    if (order == "MDY") record.dateOrder = GWDATEORDER_MDY;
    if (order == "DMY") record.dateOrder = GWDATEORDER_DMY;
    if (order == "YMD") record.dateOrder = GWDATEORDER_YMD;
    if (order.size() == 3 && !separator.empty()) intl_set_text(record.dateSeparator, separator);

    // The first hour conversion decides between 24 and 12 hours; without one, clock stays 0 and
    // the record's flag is left alone.
    int clock = 0;
    int fields = 0;
    separator.clear();
    scan_format(locale.item(T_FMT),
                [&](char c) {
                    if (!clock && (c == 'H' || c == 'k')) clock = 24;
                    if (!clock && (c == 'I' || c == 'l')) clock = 12;
                    if (std::strchr("HkIlMS", c)) ++fields;
                },
                [&](char c) {
                    // Collects the text after the first time field and before the second:
                    // "%I:%M:%S %p" gives ":", and the blank before %p comes too late to count.
                    if (fields == 1) separator += c;
                });
    if (clock == 24) record.flags |= GWINTLF_24HOUR;
    if (clock == 12) record.flags &= ~GWINTLF_24HOUR;
    // With a single field the gathered text would be a trailing literal and not a separator, hence
    // the test for two.
    if (fields >= 2 && !separator.empty()) intl_set_text(record.timeSeparator, separator);
}

void apply_numbers(const EnvLocale &locale, GWINTLFORMAT &record) {
    const std::string decimal = locale.item(RADIXCHAR);
    if (!decimal.empty()) intl_set_text(record.decimalSeparator, decimal);
    intl_set_text(record.thousandSeparator, locale.item(THOUSEP));  // empty: no grouping
}

void apply_money(const EnvLocale &locale, GWINTLFORMAT &record) {
    const std::string symbol = locale.item(CURRENCY_SYMBOL);
    if (!symbol.empty()) intl_set_text(record.currencySymbol, symbol);
    const char digits = locale.number(FRAC_DIGITS);
    // CHAR_MAX means the locale sets no digit count, so the record keeps its own; 0 is a real
    // value and is stored.
    if (digits != CHAR_MAX) record.currencyDigits = static_cast<unsigned char>(digits);
}

// --- names of the locale -------------------------------------------------

struct LocaleParts {
    std::string language;   // "de"
    std::string territory;  // "DE"
    std::string codeset;    // "UTF-8"
};

// Splits language[_territory][.codeset][@modifier].
LocaleParts split_name(const std::string &name) {
    LocaleParts parts;
    // The modifier is cut off first, then the codeset, then the territory.
    // "de_DE.ISO-8859-15@euro" gives de, DE and ISO-8859-15. When a mark is missing, find answers
    // npos and substr keeps the whole rest.
    const std::size_t at = name.find('@');
    const std::string base = name.substr(0, at);
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos) parts.codeset = base.substr(dot + 1);
    const std::string lang = base.substr(0, dot);
    const std::size_t underscore = lang.find('_');
    parts.language = lang.substr(0, underscore);
    if (underscore != std::string::npos) parts.territory = lang.substr(underscore + 1);
    return parts;
}

// Gives the form that the keys of code_page_of must be written in: "iso_8859-15" becomes
// "ISO885915". Only ASCII letters are raised, by arithmetic, so the process locale has no say in
// it.
std::string codeset_key(std::string_view codeset) {
    std::string key;
    for (char c : codeset)
        if (c != '-' && c != '_') key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return key;
}

// The number that makes up the whole rest of the key after the prefix, or 0 when the prefix does
// not match, nothing follows it or other characters trail the digits. Callers can treat 0 as no
// match because their ranges start above it.
uint32_t number_after(const std::string &key, std::string_view prefix) {
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return 0;
    char *end = nullptr;
    const unsigned long n = strtoul(key.c_str() + prefix.size(), &end, 10);
    return *end == '\0' ? static_cast<uint32_t>(n) : 0;
}

uint32_t code_page_of(const std::string &codeset) {
    static const struct {
        const char *key;
        uint32_t codePage;
    } kNamed[] = {
        {"UTF8", 65001},    {"ANSIX3.41968", 20127}, {"ASCII", 20127},  {"USASCII", 20127},
        {"KOI8R", 20866},   {"KOI8U", 21866},        {"EUCJP", 20932},  {"SHIFTJIS", 932},
        {"SJIS", 932},      {"GB2312", 936},         {"GBK", 936},      {"GB18030", 54936},
        {"BIG5", 950},      {"BIG5HKSCS", 950},      {"EUCKR", 51949},  {"TIS620", 874},
    };
    const std::string key = codeset_key(codeset);
    for (const auto &entry : kNamed)
        if (key == entry.key) return entry.codePage;
    // The key has lost its hyphens, so the part number directly follows 8859: "ISO885915" gives 15
    // and so 28605. Parts outside these two tests fall through to 0.
    const uint32_t iso = number_after(key, "ISO8859");
    if (iso >= 1 && iso <= 9) return 28590 + iso;
    if (iso == 13 || iso == 15) return 28590 + iso;
    for (const char *windows : {"CP", "WINDOWS"}) {
        const uint32_t n = number_after(key, windows);
        // The range check keeps other numbered pages out: "CP1252" gives 1252, but "CP1259" gives
        // 0.
        if (n >= 1250 && n <= 1258) return n;
    }
    return 0;
}

// No entry uses 0, which locale_country answers for an unknown territory. CA has a number of its
// own, 2, apart from the 1 of US.
const struct {
    const char *territory;
    int32_t country;
} kCountries[] = {
    {"US", 1},    {"CA", 2},   {"GB", 44},  {"IE", 353}, {"AU", 61},  {"NZ", 64},  {"ZA", 27},
    {"DE", 49},   {"AT", 43},  {"CH", 41},  {"LU", 352}, {"FR", 33},  {"BE", 32},  {"NL", 31},
    {"IT", 39},   {"ES", 34},  {"MX", 52},  {"PT", 351}, {"BR", 55},  {"SE", 46},  {"DK", 45},
    {"NO", 47},   {"FI", 358}, {"PL", 48},  {"CZ", 420}, {"SK", 421}, {"HU", 36},  {"RU", 7},
    {"JP", 81},   {"KR", 82},  {"CN", 86},  {"TW", 886}, {"HK", 852}, {"GR", 30},  {"TR", 90},
    {"IL", 972},  {"SA", 966}, {"IN", 91},
};

// Language and territory to the Windows abbreviation; an empty territory
// stands for any other.
const struct {
    // The first matching row wins, so a language's row with an empty territory must come after its
    // rows with one; placed earlier, it would hide them. "de_AT" gives DEA, while "de_DE" and a
    // bare "de" reach the last German row, DEU.
    const char *language;
    const char *territory;
    const char *abbreviation;
} kLanguages[] = {
    {"en", "GB", "ENG"}, {"en", "AU", "ENA"}, {"en", "CA", "ENC"}, {"en", "NZ", "ENZ"},
    {"en", "IE", "ENI"}, {"en", "ZA", "ENS"}, {"en", "", "ENU"},   {"de", "AT", "DEA"},
    {"de", "CH", "DES"}, {"de", "LU", "DEL"}, {"de", "", "DEU"},   {"fr", "BE", "FRB"},
    {"fr", "CA", "FRC"}, {"fr", "CH", "FRS"}, {"fr", "LU", "FRL"}, {"fr", "", "FRA"},
    {"es", "MX", "ESM"}, {"es", "", "ESN"},   {"it", "CH", "ITS"}, {"it", "", "ITA"},
    {"nl", "BE", "NLB"}, {"nl", "", "NLD"},   {"pt", "BR", "PTB"}, {"pt", "", "PTG"},
    {"sv", "", "SVE"},   {"da", "", "DAN"},   {"nb", "", "NOR"},   {"nn", "", "NON"},
    {"fi", "", "FIN"},   {"pl", "", "PLK"},   {"cs", "", "CSY"},   {"sk", "", "SKY"},
    {"hu", "", "HUN"},   {"ru", "", "RUS"},   {"ja", "", "JPN"},   {"ko", "", "KOR"},
    {"zh", "TW", "CHT"}, {"zh", "HK", "ZHH"}, {"zh", "", "CHS"},   {"el", "", "ELL"},
    {"tr", "", "TRK"},   {"he", "", "HEB"},   {"ar", "", "ARA"},
};

// The C locale gives empty parts, which match no row of either table, so country and language come
// out as 0 and "".
LocaleParts ctype_parts() {
    const std::string name = env_locale("LC_CTYPE");
    return is_c_locale(name) ? LocaleParts{} : split_name(name);
}

// Internal zone number (positive west) of an offset in seconds west of
// Greenwich, in whole quarter hours.
int32_t zone_number(long secondsWest) {
    // Whole hours are the units and each further quarter hour adds 1500, the sign being put on
    // last. Five hours west is 20 quarters and gives 5; five and a half hours east is -22
    // quarters, 5 hours and 2 quarters, and gives -3005.
    const long quarters = std::lround(static_cast<double>(secondsWest) / 900.0);
    const long magnitude = quarters < 0 ? -quarters : quarters;
    const int32_t zone = static_cast<int32_t>(magnitude / 4 + 1500 * (magnitude % 4));
    return quarters < 0 ? -zone : zone;
}

}  // namespace

// Overwrites only what the environment's locale settles, so the caller fills the record with its
// defaults first. Each category is judged alone: with LC_TIME=de_DE.UTF-8 and LC_NUMERIC=C, the
// dates change and the number separators stay.
void locale_apply_intl(GWINTLFORMAT &record) {
    const EnvLocale time(LC_TIME_MASK, "LC_TIME");
    if (time.specific()) apply_dates(time, record);
    const EnvLocale numeric(LC_NUMERIC_MASK, "LC_NUMERIC");
    if (numeric.specific()) apply_numbers(numeric, record);
    const EnvLocale monetary(LC_MONETARY_MASK, "LC_MONETARY");
    if (monetary.specific()) apply_money(monetary, record);
}

LocalZone local_zone() {
    // localtime_r need not read TZ itself, so the zone is set up explicitly first.
    tzset();
    const time_t now = time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local)) return {0, false};
    bool observes = local.tm_isdst > 0;
    // When daylight-saving time is in force now, tm_gmtoff is not the standard offset, and a probe
    // has to supply that. In New York in July it is -14400; the January probe gives -18000, and
    // the result is zone 5 with observes true.
    bool haveStandard = !observes;
    long standardEast = local.tm_gmtoff;
    // Midwinter and midsummer of either hemisphere: a zone observes
    // daylight-saving time when one of them has it.
    for (int month : {0, 6}) {
        struct tm probe {};
        probe.tm_year = local.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        // A negative value leaves it to mktime to work out whether daylight-saving time applies on
        // that date.
        probe.tm_isdst = -1;
        const time_t when = mktime(&probe);
        struct tm seen {};
        if (when == static_cast<time_t>(-1) || !localtime_r(&when, &seen)) continue;
        if (seen.tm_isdst > 0) {
            observes = true;
        } else if (!haveStandard) {
            standardEast = seen.tm_gmtoff;
            haveStandard = true;
        }
    }
    // Neither probe showed standard time, so it is taken to be one hour behind the present offset.
    if (!haveStandard) standardEast -= 3600;
    // tm_gmtoff counts seconds east of Greenwich and zone_number expects seconds west, hence the
    // minus.
    return {zone_number(-standardEast), observes};
}

uint32_t locale_code_page() {
    const EnvLocale ctype(LC_CTYPE_MASK, "LC_CTYPE");
    // Asks exists() and not specific(), because the C locale has a character set as well: C.UTF-8
    // should give 65001 and plain C the ASCII page.
    if (ctype.exists()) return code_page_of(ctype.item(CODESET));
    const std::string named = split_name(ctype.name()).codeset;
    return code_page_of(named.empty() ? "ASCII" : named);
}

int32_t locale_country() {
    const LocaleParts parts = ctype_parts();
    for (const auto &entry : kCountries)
        if (ascii_equal_nocase(parts.territory, entry.territory)) return entry.country;
    return 0;
}

// The answer is a string literal, so it stays valid and must not be freed; it is "" and never null
// when no row matches.
const char *locale_language() {
    const LocaleParts parts = ctype_parts();
    for (const auto &entry : kLanguages)
        if (ascii_equal_nocase(parts.language, entry.language) &&
            (!*entry.territory || ascii_equal_nocase(parts.territory, entry.territory)))
            return entry.abbreviation;
    return "";
}

}  // namespace gw
