// The datetime settings: the century boundary that completes two-digit
// years, read from the configuration key "CenturyBoundary" (section
// "Configuration") at system start-up and back to 50 at termination.
#pragma once

#include <cstdint>

namespace gw {

constexpr int kDefaultCenturyBoundary = 50;

void datetime_settings_start();
void datetime_settings_stop();
int century_boundary();

// A year 0 to 99 completed by the boundary B: with B = 101 the current
// year's century is added, otherwise years below B get 2000 and the others
// 1900.  Other years are answered as they are.
int64_t complete_year(int64_t year);

}  // namespace gw
