// The conversion modules built into the library, by module number (table
// header offset 104) and table class.
#pragma once

#include <cstdint>

#include "session.h"

namespace xs {

struct BuiltinModule {
    uint16_t number;
    uint16_t tableClass;
    xsTXTModuleMain main;
    xsTXTModuleInit init;
    xsTXTModuleCleanup cleanup;
    xsTXTModuleFallback fallback;
};

// Null when the library has no such module for the class.
const BuiltinModule *find_builtin_module(uint16_t number, unsigned tableClass);

}  // namespace xs
