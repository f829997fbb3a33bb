/*
 * Connects the conversion module a table names to the session or translation slot, and later
 * disconnects it. bind_module takes the routines from the built-in list or, through bind_external,
 * from a shared library found by the table's module record; it stores them and then runs the
 * module's init routine. An opened library is entered in the owner's module list, which keeps the
 * handle from then on. cleanup_modules runs the clean-up routines but closes no library, so it has
 * to come before the libraries are unloaded.
 */
#include "conv_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "builtin_modules.h"
#include "search_dirs.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

constexpr std::size_t kMaxLibraryName = 260;

// The module record of the body's chain (type 4), with the entry and
// library names it gives.
Status find_module_record(const TableImage &image, const uint8_t *body, unsigned tableClass, uint32_t &ordinalBase,
                          std::string &entryName, std::string &libraryName) {
    const uint8_t *descriptor = body + (tableClass == cls::kTranslation ? th::kForwardDescriptor : th::kDescriptor);
    if (!in_image(image, descriptor, desc::kSize)) return kBadTable;
    RecordChain chain(image, descriptor);
    while (const uint8_t *record = chain.next()) {
        if (record[rr::kType] != kPlaceholder) continue;
        // Reaching one byte into the library name puts all the fixed fields before it inside the
        // image as well.
        if (!in_image(image, record, modrec::kLibraryName + 1)) return kBadTable;
        ordinalBase = rd32(record + modrec::kOrdinalBase);
        const char *entry = reinterpret_cast<const char *>(record + modrec::kEntryName);
        // The entry name may fill its field without a terminator, so the scan stops where the
        // library name begins.
        entryName.assign(entry, strnlen(entry, modrec::kLibraryName - modrec::kEntryName));
        const char *library = reinterpret_cast<const char *>(record + modrec::kLibraryName);
        const std::size_t room = image.size - static_cast<std::size_t>(record + modrec::kLibraryName - image.base);
        const std::size_t length = strnlen(library, room < kMaxLibraryName ? room : kMaxLibraryName);
        // A length equal to either limit means no terminator was met, so the longest name accepted
        // has 259 characters.
        if (length == room || length == kMaxLibraryName || length == 0) return kBadTable;
        libraryName.assign(library, length);
        return kOk;
    }
    return kBadTable;
}

void *load_module_library(const std::string &name) {
    if (name.find('/') != std::string::npos) return nullptr;  // names only, never paths
    for (const std::string &dir : search_directory_list()) {
        const std::string path = dir + name;
        // The first directory that has the file decides: if dlopen fails there, later directories
        // are not tried. Directory and name are joined as they are, so each directory must bring
        // its own trailing slash. RTLD_NOW makes unresolved functions fail here and not in the
        // middle of a conversion.
        if (access(path.c_str(), F_OK) == 0) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return nullptr;
}

// A missing export gives null, which bind_module and cleanup_modules take to mean there is no init
// or clean-up routine to call.
template <typename Routine>
Routine symbol(void *library, const std::string &name) {
    return reinterpret_cast<Routine>(dlsym(library, name.c_str()));
}

// Chooses the suffix style for bind_external: CONV leads to CONVINIT, Conv to ConvInit. Any byte
// above 'Z' counts, an underscore included.
bool has_lower_case(const std::string &name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) > 'Z') return true;
    return false;
}

Status bind_external(const TableImage &image, const uint8_t *body, unsigned tableClass, ModuleList &owner,
                     Binding::Routines &routines) {
    uint32_t ordinalBase = 0;
    std::string entry, libraryName;
    Status status = find_module_record(image, body, tableClass, ordinalBase, entry, libraryName);
    if (status != kOk) return status;
    void *library = load_module_library(libraryName);
    if (!library) return kNoTable;
    status = module_list_add(owner, kOwnsLibrary | tableClass, reinterpret_cast<uintptr_t>(library));
    // Until the list has accepted the handle nobody else holds it, so it is closed here; after
    // that the list is its owner.
    if (status != kOk) {
        dlclose(library);
        return status;
    }
    // A nonzero base stands for four consecutive exports: 10 gives xsTXTOrdinal10 for main, then
    // 11 for init, 12 for cleanup and 13 for fallback.
    if (ordinalBase) {
        routines.main = symbol<xsTXTModuleMain>(library, ordinal_symbol(ordinalBase));
        routines.init = symbol<xsTXTModuleInit>(library, ordinal_symbol(ordinalBase + 1));
        routines.cleanup = symbol<xsTXTModuleCleanup>(library, ordinal_symbol(ordinalBase + 2));
        routines.fallback = symbol<xsTXTModuleFallback>(library, ordinal_symbol(ordinalBase + 3));
    } else {
        const bool lower = has_lower_case(entry);
        routines.main = symbol<xsTXTModuleMain>(library, entry);
        routines.init = symbol<xsTXTModuleInit>(library, entry + (lower ? "Init" : "INIT"));
        routines.cleanup = symbol<xsTXTModuleCleanup>(library, entry + (lower ? "Cleanup" : "CLEANUP"));
        routines.fallback = symbol<xsTXTModuleFallback>(library, entry + (lower ? "Fallback" : "FALLBACK"));
    }
    return kOk;
}

}  // namespace

// The result indexes Binding::kinds; -1 marks a class that cannot carry a module.
int kind_index(unsigned tableClass) {
    switch (tableClass) {
    case cls::kTranslation: return 0;
    case cls::kCollation: return 1;
    case cls::kValue: return 2;
    default: return -1;
    }
}

std::string ordinal_symbol(uint32_t ordinal) { return "xsTXTOrdinal" + std::to_string(ordinal); }

Status bind_module(xsTXTStrSession *session, const TableImage &image, const uint8_t *body, unsigned tableClass,
                   xsTXTXlateSlot *slot) {
    const uint16_t selector = rd16(body + th::kModule);
    if (selector == module::kNone) return kOk;
    const int kind = kind_index(tableClass);
    if (kind < 0) return kModuleOnWrongClass;
    Binding &binding = slot ? slot->binding : session->binding;
    ModuleList &owner = slot ? slot->modules : session->modules;
    Binding::Routines routines = {};
    if (selector == module::kExternal) {
        const Status status = bind_external(image, body, tableClass, owner, routines);
        if (status != kOk) return status;
    } else {
        const BuiltinModule *builtin = find_builtin_module(selector, tableClass);
        if (!builtin) return kNoTable;
        routines = {builtin->main, builtin->init, builtin->cleanup, builtin->fallback, 0};
    }
    routines.value = rd16(body + th::kModuleValue);
    // Stored before init runs, so cleanup_modules still reaches the module when init reports a
    // failure.
    binding.kinds[kind] = routines;
    return routines.init ? routines.init(session, slot) : kOk;
}

void cleanup_modules(xsTXTStrSession *session, Binding &binding, xsTXTXlateSlot *slot) {
    for (Binding::Routines &routines : binding.kinds) {
        if (routines.cleanup) routines.cleanup(session, slot);
        // Emptying the entry keeps a second call from running the same clean-up routine again.
        routines = Binding::Routines();
    }
}

}  // namespace xs
