// Reading composite (rich text) records as plain text.
#pragma once

#include <cstdint>
#include <string>

#include "gwapi.h"

namespace gw {

// Appends the text of `length` bytes of composite records to `out`: a
// paragraph record gives a line feed, a text record its bytes (zero bytes
// read as line feeds), other records nothing.  A record whose length is
// below its own header, runs past the data, or a text record too short for
// its header, makes the whole composite unreadable: 12293.
GWSTATUS composite_read(const char *data, uint32_t length, std::string *out);

}  // namespace gw
