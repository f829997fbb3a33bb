// Reads values of the key Software\Vesko\Components from the runtime's
// registry store (the text file named by VESKO_REGISTRY, else
// $HOME/.config/vesko/registry, else /tmp/vesko-registry-<uid>).  Read-only
// and bounded: the library does not link the runtime, and a store it
// cannot read simply has no values.
#pragma once

#include <string>

namespace xs {

// The text of the value of that name under Software\Vesko\Components; false
// when the store, the key or the value is missing or unreadable.
bool read_components_value(const char *valueName, std::string &value);

}  // namespace xs
