// The built-in table of Windows language identifiers: 64 primary languages
// by 8 sublanguages of four-letter locales (country, then language).
#pragma once

#include <cstdint>

namespace xs {

// The locale of a language identifier: primary language in the low 6 bits,
// sublanguage in bits 10 to 15 when the identifier is below 8192.  An entry
// that is not in the table falls back to sublanguage 0 of the language, then
// to the table's first entry.  Always four characters.
const char *langid_locale(uint32_t langid);

}  // namespace xs
