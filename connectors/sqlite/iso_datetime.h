// Datetimes in SQLite: text in the ISO form SQLite's date functions read
// ("YYYY-MM-DD HH:MM:SS.SS", Greenwich time), and the numbers those
// functions also take (a REAL Julian day, an INTEGER of Unix seconds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gwapi.h"

namespace nsqlite {

inline bool datetime_is_null(const GWDATETIME &value) {
    return value.date == 0xFFFFFFFFu && value.ticks == 0xFFFFFFFFu;
}

// "YYYY-MM-DD HH:MM:SS" in Greenwich time, with ".hh" when there are
// hundredths; "YYYY-MM-DD" for a date without a time, "HH:MM:SS[.hh]" for
// a time without a date.  False for a null or invalid value.
bool datetime_to_text(const GWDATETIME &value, std::string *text);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (or with "T"), a time
// alone, each optionally followed by "Z" or "+HH:MM" / "-HH:MM" (taken
// back to Greenwich time).  Fractions beyond hundredths are dropped.
bool datetime_from_text(const char *text, std::size_t length, GWDATETIME *out);

// SQLite's numeric forms: Unix seconds, and the Julian day number with
// its fraction (noon epoch).
bool datetime_from_unix(int64_t seconds, GWDATETIME *out);
bool datetime_from_julian_day(double julianDay, GWDATETIME *out);

}  // namespace nsqlite
