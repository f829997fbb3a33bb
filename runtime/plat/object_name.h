// Names of the named objects (mutexes, events, read/write locks, shared
// memory): the text followed by the number in decimal, no digits for 0.
#pragma once

#include <string>

#include "gwapi.h"

namespace gw {

constexpr size_t kObjectNameMax = 260;  // mutexes, events, read/write locks
constexpr size_t kShmemNameMax = 9;     // shared memory

// Composes the name; false when the text is null or the name is longer
// than `maxLength`.
bool object_name(const char *text, uint32_t number, size_t maxLength, std::string &name);

}  // namespace gw
