/*
 * Finds a built-in conversion module by searching a fixed table for an entry that matches both
 * number and table class.
 */
#include "builtin_modules.h"

#include "tlb_format.h"
#include "utf8_module.h"

namespace xs {

using namespace gw::tlb;

namespace {

// Init hook for a module that needs no preparation; it leaves the session and slot untouched.
XSTXTSTATUS no_setup(xsTXTStrSession *, xsTXTXlateSlot *) { return xskTXTOk; }

const BuiltinModule kModules[] = {
    {module::kUtf8, cls::kTranslation, utf8_translate, no_setup, nullptr, nullptr},
};

}  // namespace

const BuiltinModule *find_builtin_module(uint16_t number, unsigned tableClass) {
    for (const BuiltinModule &module : kModules)
        if (module.number == number && module.tableClass == tableClass) return &module;
    return nullptr;
}

}  // namespace xs
