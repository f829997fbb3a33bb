// The string session record and its translation slots, and opening and
// closing sessions.
#pragma once

#include <cstdint>

#include "compare_masks.h"
#include "module_list.h"
#include "table_search.h"
#include "xstxt.h"

namespace xs {

// Internal session flags (never set by callers of the C interface).
constexpr uint32_t kNoCompanion = 0x1;     // a VMBCS session without a companion session
constexpr uint32_t kSkipSlot0 = 0x4;       // no table to Unicode
constexpr uint32_t kSkipSlot1 = 0x8;       // no table to VMBCS
constexpr uint32_t kSkipSlot2 = 0x10;      // no direct table
constexpr uint32_t kInternalSession = 0x8000;  // a table library's pivot session

constexpr unsigned kFirstSlotClass = 2;
constexpr unsigned kLastSlotClass = 20;
constexpr unsigned kSlotClasses = kLastSlotClass - kFirstSlotClass + 1;
constexpr unsigned kXlateSlots = 3;

// Routines of the conversion modules bound to an owner's tables, for the
// kinds of table that can carry one (1 translation, 4 collation, 20 value).
struct Binding {
    struct Routines {
        xsTXTModuleMain main;
        xsTXTModuleInit init;
        xsTXTModuleCleanup cleanup;
        xsTXTModuleFallback fallback;
        uint32_t value;  // handed to the module with every call
    };
    Routines kinds[3];  // by kind_index()
    void *callHandlers[2];          // installed for a single translation
    xsTXTModuleCleanup onClose;     // called, when set, as the session closes
};

// Index in Binding::kinds of a table class that can carry a module; -1 for
// the others.
int kind_index(unsigned tableClass);

}  // namespace xs

struct xsTXTXlateSlot {
    const uint8_t *table;  // body of the translation table
    xs::Binding binding;
    xs::ModuleList modules;
    uint8_t setUp;
};

struct xsTXTStrSession {
    xsTXTAnchorBlock *anchor;
    uint16_t csid;
    uint8_t group;   // OptimizationGroup
    uint8_t setUp;   // 1 while opening (and closing)
    const void *substitution;
    const void *tables[xs::kSlotClasses];  // classes 2..20 (19 and 20 hold values)
    xs::Binding binding;
    xs::ModuleList modules;
    char locale[4];
    xs::CompareMasks masks;
    xsTXTXlateSlot slots[xs::kXlateSlots];
    uint32_t internalFlags;
};

namespace xs {

// Opens a session as xsTXTOpenStrSession does, with internal flags.
Status open_session(xsTXTStrSession *&out, int32_t localeKind, const void *locale, uint16_t csid,
                    uint8_t group, const void *substitution, xsTXTAnchorBlock *anchor, uint32_t internalFlags);

void close_session(xsTXTStrSession *session);

}  // namespace xs
