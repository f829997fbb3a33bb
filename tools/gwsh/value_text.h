// Field values as gwsh shows them, by runtime type: integers and
// currencies exactly, numerics with every digit of their scale, floats in
// the shortest text that reads back to the same double, datetimes as
// YYYY-MM-DD HH:MM:SS[.hh], binary as hex, text in the character set
// asked for, and NULL as a null cell.
#pragma once

#include <cstdint>
#include <string>

#include "gwapi.h"
#include "result.h"
#include "text.h"

namespace gwsh {

std::string numeric_text(const GWNUMERIC &value);
std::string float_text(double value);
std::string currency_text(GWCURRENCY value);
// Without a date (year -1) only the time is written.
std::string datetime_text(const GWDATETIMEPARTS &parts);
std::string hex_text(const char *bytes, size_t length);

// Value `index` (1-based) of a field of the given type into `cell`; text
// converted to `textFormat` through `scratch`.  False with the runtime's
// status when the value cannot be read.
GWSTATUS render_value(GWFIELD field, int type, uint32_t index, uint32_t textFormat,
                      Stream &scratch, Cell &cell);

// Name of a runtime type for listings ("Int", "Text", ...).
const char *type_name(int type);

}  // namespace gwsh
