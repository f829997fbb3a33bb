// The character-set names by which text formats are written in
// configuration and handed to callers ("IBMCP932", "UTF8", "VMBCS", ...).
#pragma once

#include <cstdint>
#include <string_view>

namespace gw {

// The format a name stands for, compared without regard to ASCII case; 0
// when the table has no such name.  "VICS" (number 0) is never a format, so
// it answers 0 like an unknown name.
uint32_t charset_format(std::string_view name);

// The first name listed with a format, or null when none is.
const char *charset_name(uint32_t format);

}  // namespace gw
