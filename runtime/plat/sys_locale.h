// What the system says about the user's conventions: the process locale as
// the environment names it (LC_ALL, LC_<category>, LANG, as setlocale(.., "")
// reads them) and the local time zone.  Nothing here changes the locale of
// the process.
#pragma once

#include <cstdint>

#include "gwapi.h"

namespace gw {

// Overwrites the fields of the international format record that the
// process locale defines: the date and time fields (LC_TIME), the number
// separators (LC_NUMERIC) and the currency symbol and digits (LC_MONETARY).
// A category in the C or POSIX locale leaves its fields as they are, so the
// record keeps its defaults there.
void locale_apply_intl(GWINTLFORMAT &record);

struct LocalZone {
    int32_t zone;      // standard time: hours + 1500 x quarters, positive west
    bool observesDst;  // the zone switches to daylight-saving time in the year
};

// The system's local time zone (TZ or /etc/localtime) for the current year.
LocalZone local_zone();

// Windows code page number of the character set of LC_CTYPE; 0 when it
// has none.
uint32_t locale_code_page();
// Telephone country code of the territory of LC_CTYPE (the Windows
// "iCountry"); 0 when unknown.
int32_t locale_country();
// Three-letter language abbreviation of LC_CTYPE (the Windows "sLanguage",
// "ENU", "DEU", ...); empty when unknown.
const char *locale_language();

}  // namespace gw
