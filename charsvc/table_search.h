// Finding tables in a loaded file: a table of a class for a locale, and a
// translation table between two character sets.
#pragma once

#include <cstdint>

#include "table_image.h"

namespace xs {

// Four locale characters: country, then language.  A half "**", in the
// locale or in a table's list, matches any.
struct Locale {
    char text[4];
};

// Whether a catalog entry's (country, language) list admits the locale.
bool entry_matches_locale(const uint8_t *entry, const Locale &locale);

// The first catalog entry of the class in the row that admits the locale;
// 1553 for an entry without its signature on the way, 1554 for none.
Status find_table(const TableImage &image, unsigned row, unsigned tableClass, const Locale &locale,
                  const uint8_t *&entry);

// Same, over the three rows in order.
Status find_table_any_row(const TableImage &image, unsigned tableClass, const Locale &locale,
                          const uint8_t *&entry);

// The translation table between `csid` and `partner` (kCsidAny: any
// partner), searched in the row of the pivot: by binary search on the sort
// key in the Unicode and VMBCS rows (a scan when a list is not in order),
// by a scan matching both character sets in either order in the other row.
// 1553 for a damaged entry, 1554 for none.
Status find_translation(const TableImage &image, uint16_t csid, uint16_t partner, const uint8_t *&entry);

}  // namespace xs
