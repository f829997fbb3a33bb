// Names of the standard connector properties (0x10001-0x10017) and of the
// runtime's own connection properties (0x30001-0x3000F).
#pragma once

#include "gwapi.h"

namespace gw {

// The standard name of a property identifier, or null.  Only bit 0x10000,
// bit 0x20000 and the low 15 bits take part: with 0x10000 alone the low
// bits index the connector properties, with both the runtime properties.
const char *standard_property_name(GWPROPID id);

}  // namespace gw
