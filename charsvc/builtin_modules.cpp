#include "builtin_modules.h"

#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

// UTF-8 (csid 171) against UCS-2.  The translation itself comes with the
// conversion engine; until then a translation through this module answers
// that no table serves it.
XSTXTSTATUS utf8_translate(xsTXTStrSession *, xsTXTStrSession *, xsTXTXlateSlot *, uint8_t *, uint32_t,
                           const uint8_t *, uint32_t, uint32_t, uint32_t, xsTXTXlateResult *, uint32_t) {
    return xskTXTErrNoTable;
}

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
