// International settings (the one format record of the process), the
// local time and the character set information.
//
// Where the settings come from:
//   - groupware modes (platform flags 0x1 or 0x4 without 0x8) with the
//     groupware runtime present: its 139-byte settings record;
//   - otherwise this machine: the record's defaults ("AM", "PM", "$", ",",
//     ".", "/", ":", month-day-year, 2 currency digits), replaced by what
//     the process locale defines where it is not C or POSIX, and the local
//     time zone; with flag 0x8 the keys of the explicit configuration
//     file's VeskoConnector section override single fields.
//
// Time zone: the record holds the internal zone number of the local
// standard time (hours + 1500 x quarters, positive west of Greenwich), and
// flag 0x10 says whether the zone observes daylight-saving time, which is
// what datetime arithmetic needs to apply its daylight-saving rule.
// GWPlatGetTimeZone answers these two as they are; GWPlatGetDatetime, which
// fills a parts record, stores the public zone (positive east) in gwZone.
// The VeskoConnector key TimeZone is the internal number.
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/codes.h"
#include "plat/guard.h"
#include "plat/intl.h"
#include "plat/plat_state.h"
#include "plat/sys_locale.h"

static_assert(sizeof(GWINTLFORMAT) == 121, "the international format record has no gaps");

namespace gw {

void intl_set_text(char *field, std::string_view text) {
    std::size_t n = text.size();
    if (n > kIntlTextMax) {
        n = kIntlTextMax;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, kIntlTextMax + 1 - n);
}

namespace {

uint32_t terminate(char *field) {
    field[kIntlTextMax] = '\0';
    return static_cast<uint32_t>(std::strlen(field));
}

}  // namespace

void intl_recompute_lengths(GWINTLFORMAT &record) {
    record.amLength = terminate(record.amString);
    record.pmLength = terminate(record.pmString);
    record.currencySymbolLength = terminate(record.currencySymbol);
    record.thousandSeparatorLength = terminate(record.thousandSeparator);
    record.decimalSeparatorLength = terminate(record.decimalSeparator);
    record.dateSeparatorLength = terminate(record.dateSeparator);
    record.timeSeparatorLength = terminate(record.timeSeparator);
}

namespace {

constexpr int kGroupwareRecordSize = 139;
constexpr char kExplicitSection[] = "VeskoConnector";

void set_defaults(GWINTLFORMAT &record) {
    std::memset(&record, 0, sizeof record);
    record.flags = GWINTLF_DST;
    record.dateOrder = GWDATEORDER_MDY;
    record.currencyDigits = 2;
    record.timeZone = 0;
    intl_set_text(record.amString, "AM");
    intl_set_text(record.pmString, "PM");
    intl_set_text(record.currencySymbol, "$");
    intl_set_text(record.thousandSeparator, ",");
    intl_set_text(record.decimalSeparator, ".");
    intl_set_text(record.dateSeparator, "/");
    intl_set_text(record.timeSeparator, ":");
}

// The groupware runtime's record: a 16-bit flags word at 0, the currency
// digits at 2, a 32-bit zone (positive east) at 4 and seven texts of five
// bytes from 8 on, all little-endian.
void decode_groupware(const unsigned char *g, GWINTLFORMAT &record) {
    const unsigned flags = g[0] | (g[1] << 8);
    record.flags = flags & (0x1 | 0x2 | 0x4 | GWINTLF_24HOUR | GWINTLF_DST);
    record.dateOrder = (flags & 0x40) ? GWDATEORDER_DMY : GWDATEORDER_MDY;
    record.currencyDigits = g[2];
    const uint32_t zone = g[4] | (g[5] << 8) | (g[6] << 16) | (static_cast<uint32_t>(g[7]) << 24);
    record.timeZone = static_cast<int32_t>(0u - zone);
    char *const texts[] = {record.amString,          record.pmString,
                           record.currencySymbol,    record.thousandSeparator,
                           record.decimalSeparator,  record.dateSeparator,
                           record.timeSeparator};
    for (int i = 0; i < 7; ++i) {
        const char *slot = reinterpret_cast<const char *>(g + 8 + 5 * i);
        intl_set_text(texts[i], std::string_view(slot, strnlen(slot, 5)));
    }
}

bool read_explicit(const char *key, std::string &value) {
    char buffer[256];
    if (GWINIGetString(kExplicitSection, key, buffer, sizeof buffer, nullptr) != GW_OK) return false;
    value = buffer;
    return true;
}

// A decimal integer key; a value without digits is ignored.
bool read_number(const char *key, int32_t &number) {
    std::string text;
    if (!read_explicit(key, text)) return false;
    char *end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return false;
    number = static_cast<int32_t>(parsed);
    return true;
}

void apply_explicit_keys(GWINTLFORMAT &record) {
    int32_t number;
    if (read_number("IntlFlags", number)) record.flags = static_cast<uint32_t>(number);
    if (read_number("DateOrder", number)) record.dateOrder = static_cast<uint32_t>(number);
    if (read_number("CurrDigits", number)) record.currencyDigits = static_cast<uint32_t>(number);
    if (read_number("TimeZone", number)) record.timeZone = number;
    const struct {
        const char *key;
        char *field;
    } texts[] = {
        {"AMString", record.amString},
        {"PMString", record.pmString},
        {"CurrencySymbol", record.currencySymbol},
        {"ThousandDelim", record.thousandSeparator},
        {"DecimalDelim", record.decimalSeparator},
        {"TimeDelim", record.timeSeparator},
    };
    std::string text;
    for (const auto &entry : texts)
        if (read_explicit(entry.key, text)) intl_set_text(entry.field, text);
}

void load_from_system(GWINTLFORMAT &record) {
    set_defaults(record);
    const LocalZone zone = local_zone();
    record.timeZone = zone.zone;
    if (!zone.observesDst) record.flags &= ~GWINTLF_DST;
    locale_apply_intl(record);
}

GWINTLFORMAT *ensure_record() {
    PlatState &state = plat();
    if (!state.intl) state.intl = new (std::nothrow) GWINTLFORMAT();
    return state.intl;
}

GWSTATUS load_record() {
    GWINTLFORMAT *target = ensure_record();
    if (!target) return GWE_MEMORY;
    GWINTLFORMAT record;
    const uint32_t flags = plat().flags;
    const OSGetIntlSettingsFn groupware =
        ((flags & (GWPLAT_GROUPWARE | GWPLAT_EXPLICIT)) && !(flags & GWPLAT_SECTION))
            ? groupware_intl()
            : nullptr;
    if (groupware) {
        unsigned char settings[kGroupwareRecordSize] = {};
        groupware(settings, kGroupwareRecordSize);
        set_defaults(record);
        decode_groupware(settings, record);
    } else {
        load_from_system(record);
        if (flags & GWPLAT_SECTION) apply_explicit_keys(record);
    }
    intl_recompute_lengths(record);
    *target = record;
    return GW_OK;
}

}  // namespace

// Guarded itself, as the platform's set-up calls it as well.
GWSTATUS intl_load() { return guarded(GWE_MEMORY, load_record); }

void intl_free() {
    delete plat().intl;
    plat().intl = nullptr;
}

}  // namespace gw

extern "C" {

GWAPI GWSTATUS GWPlatSetIntlFormat(const GWINTLFORMAT *format) {
    using namespace gw;
    if (!format) return intl_load();
    GWINTLFORMAT *target = ensure_record();
    if (!target) return GWE_MEMORY;
    std::memmove(target, format, sizeof *target);
    intl_recompute_lengths(*target);
    return GW_OK;
}

GWAPI GWINTLFORMAT *GWPlatGetIntlFormat(void) { return gw::plat().intl; }

GWAPI GWSTATUS GWPlatGetTimeZone(int32_t *zone, int32_t *dst) {
    if (zone) *zone = 0;
    if (dst) *dst = 0;
    const GWINTLFORMAT *record = gw::plat().intl;
    if (!record) return gw::GWE_TIMEZONE;
    if (zone) *zone = record->timeZone;
    if (dst) *dst = (record->flags & GWINTLF_DST) ? 1 : 0;
    return gw::GW_OK;
}

GWAPI GWSTATUS GWPlatGetDatetime(GWDATETIMEPARTS *parts) {
    if (!parts) return gw::GWE_NULL_BUFFER;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tzset();  // localtime_r alone need not notice a changed TZ
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    parts->gwYear = local.tm_year + 1900;
    parts->gwMonth = local.tm_mon + 1;
    parts->gwDay = local.tm_mday;
    parts->gwHour = local.tm_hour;
    parts->gwMinute = local.tm_min;
    parts->gwSecond = local.tm_sec < 60 ? local.tm_sec : 59;  // a leap second
    parts->gwHundredth = static_cast<int32_t>(now.tv_nsec / 10000000);
    int32_t zone = 0, dst = 0;
    GWPlatGetTimeZone(&zone, &dst);
    parts->gwZone = -zone;
    parts->gwDSTInEffect = dst;
    return gw::GW_OK;
}

// On failure the answers are 0 and empty.
GWAPI GWSTATUS GWCharInfo(uint32_t *codePage, int32_t *country, char *language) {
    if (codePage) *codePage = 0;
    if (country) *country = 0;
    if (language) language[0] = '\0';
    return gw::guarded(gw::GWE_MEMORY, [&] {
        const uint32_t page = codePage ? gw::locale_code_page() : 0;
        const int32_t number = country ? gw::locale_country() : 0;
        const char *abbreviation = language ? gw::locale_language() : "";
        if (codePage) *codePage = page;
        if (country) *country = number;
        if (language) {
            std::strncpy(language, abbreviation, 7);
            language[7] = '\0';
        }
        return gw::GW_OK;
    });
}

}  // extern "C"
