// The locale of a session, from the locale kind and argument given to
// xsTXTOpenStrSession.
#pragma once

#include <cstdint>

#include "table_search.h"

namespace xs {

constexpr Locale kAnyLocale = {{'*', '*', '*', '*'}};

// Kinds: -1 a Windows language identifier by value; -2 four characters;
// -3 a language tag mapped through the file's name table (whole, then its
// first two letters, then any locale); any other kind a platform language
// name whose country and language come from the name tables (a half that
// cannot be mapped matches any).  1536 for a null pointer where one is read.
Status resolve_locale(const TableImage &image, const uint8_t *idmapBody, int32_t kind, const void *argument,
                      Locale &locale);

}  // namespace xs
