/*
 * Reads the century boundary at start-up and completes two-digit years with it; the boundary is
 * one atomic shared by all callers.
 */
#include "data/datetime_settings.h"

#include <time.h>

#include <atomic>
#include <charconv>
#include <cstring>

#include "gwapi.h"

namespace gw {
namespace {

std::atomic<int> g_boundary{kDefaultCenturyBoundary};

// The configured value, or the default when it is missing or not a number.
int configured_boundary() {
    char text[32] = {};
    if (GWINIGetString("Configuration", "CenturyBoundary", text, sizeof text, nullptr) != 0)
        return kDefaultCenturyBoundary;
    const char *begin = text;
    const char *end = text + std::strlen(text);
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    int value = 0;
    const auto result = std::from_chars(begin, end, value);
    // The whole text must be a number: "50x", "+50" and an empty text give the default. The range
    // is not limited, so 0 puts 0 to 99 in the 1900s and 100 puts them in the 2000s.
    if (result.ec != std::errc() || result.ptr != end) return kDefaultCenturyBoundary;
    return value;
}

int current_year() {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

}  // namespace

void datetime_settings_start() { g_boundary.store(configured_boundary(), std::memory_order_relaxed); }

void datetime_settings_stop() { g_boundary.store(kDefaultCenturyBoundary, std::memory_order_relaxed); }

int century_boundary() { return g_boundary.load(std::memory_order_relaxed); }

int64_t complete_year(int64_t year) {
    if (year < 0 || year > 99) return year;
    const int boundary = century_boundary();
    if (boundary == 101) return current_year() / 100 * 100 + year;
    // With the default 50, 49 becomes 2049 and 50 becomes 1950.
    return year + (year < boundary ? 2000 : 1900);
}

}  // namespace gw
