// Loading connector libraries, once per session, and what they publish.
#include "core/connector_library.h"

#include <cstring>
#include <new>

#include "common/codes.h"
#include "core/activity.h"
#include "core/global.h"
#include "data/stream.h"
#include "data/translate.h"
#include "plat/ascii.h"

namespace gw {
namespace {

// Entry names by method code; 2 (GWXLaunch) is for activity libraries and
// never bound here.
constexpr const char *kEntryNames[GWXMETHOD_COUNT] = {
    nullptr,         "GWXIdentify",    "GWXLaunch",     "GWXInitialize", "GWXTerminate",
    "GWXGetProperty", "GWXSetProperty", "GWXConnect",   "GWXDisconnect", "GWXExecute",
    "GWXSelect",     "GWXCall",        "GWXFetch",      "GWXInsert",     "GWXUpdate",
    "GWXRemove",     "GWXAction",      "GWXCatalog",    "GWXCreate",     "GWXDrop",
};
// Entries up to this code, apart from GWXLaunch, must be present or the load fails. Those after it
// may be missing, so code that calls one has to ask has_entry first.
constexpr uint32_t kLastRequired = GWXMETHOD_DISCONNECT;

// Distance between the base codes of two libraries. It leaves the low 16 bits of a code free for
// counting connections.
constexpr uint32_t kCodeStep = 0x10000;

// Any connector kind means one of the two known kinds, not whatever the library reports, so a
// library of some further kind is refused even then.
bool kind_matches(uint32_t have, uint32_t required) {
    if (required == kAnyConnectorKind)
        return have == GWXKIND_CONNECTOR || have == GWXKIND_METACONNECTOR;
    return have == required;
}

// A connector name has to be a plain file name part: the library file is
// built from it, and a '/' would reach outside the install directory.
bool plain_name(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Also cleans up a half-built record from load_new, so it must cope with a load that stopped at
// any step after the name was stored. The record has to be off the session list already, as
// nothing is unlinked here.
void free_record(ConnectorLibrary *lib) {
    if (!lib) return;
    GWMemFree(lib->identify);
    if (lib->handle) GWLibraryFree(lib->handle);
    lock_destroy(lib->sharedLock);
    delete lib;
}

// The metaconnector's sub-connection: its first connection-valued property.
GWPROPID first_connection_property(const GWXIDENTIFY *id) {
    if (!id->properties) return 0;
    // The table ends at the entry with id 0. The id is returned whole, with its flag bits; 0 means
    // that the library has no such property.
    for (const GWXPROPDEF *p = id->properties; p->id; ++p)
        if (p->id & GWPROPF_CONNECTION) return p->id;
    return 0;
}

// Steps 3 to 6 of a load: file, entries, identify, checks, code.  The
// caller holds the library lock and links the record on success.
GWSTATUS load_new(GlobalState &s, std::string_view name, uint32_t kind, bool quiet,
                  ConnectorLibrary **out) {
    ConnectorLibrary *lib = new (std::nothrow) ConnectorLibrary;
    if (!lib) return GWE_MEMORY;
    GWSTATUS rc = GW_OK;
    try {
        lib->name.assign(name);
    } catch (const std::bad_alloc &) {
        delete lib;
        return GWE_MEMORY;
    }
    lib->handle = GWLibraryLoad(lib->name.c_str(), GWLIBF_CONNECTOR | (quiet ? GWLIBF_QUIET : 0));
    if (!lib->handle) rc = GWE_CONNECTOR_LOAD;
    // `rc` is tested before anything else, so a failed load skips the loop and no entry is looked
    // up through a null handle. The first missing required entry also ends it; a missing optional
    // one just leaves its slot null.
    for (uint32_t m = 1; rc == GW_OK && m < GWXMETHOD_COUNT; ++m) {
        if (m == GWXMETHOD_LAUNCH) continue;
        lib->entries[m] = GWLibraryLoadProc(lib->handle, kEntryNames[m], 0);
        if (!lib->entries[m] && m <= kLastRequired) rc = GWE_CONNECTOR_INVALID;
    }
    if (rc == GW_OK) {
        lib->identify = static_cast<GWXIDENTIFY *>(GWMemCalloc(GWX_IDENTIFY_SIZE));
        if (!lib->identify) rc = GWE_MEMORY;
    }
    // From here on the kind, flags and version come from the record that the library fills in, so
    // the checks below are valid only while `rc` is GW_OK. A failure of GWXIdentify is passed on
    // unchanged.
    if (rc == GW_OK) rc = lib->entry<GWXIDENTIFYPROC>(GWXMETHOD_IDENTIFY)(lib->identify);
    if (rc == GW_OK && !(kind_matches(lib->kind(), kAnyConnectorKind) &&
                         kind_matches(lib->kind(), kind)))
        rc = GWE_CONNECTOR_INVALID;
    // The version is looked at only once the kind fits, so a library that is wrong in both answers
    // GWE_CONNECTOR_INVALID.
    if (rc == GW_OK && !library_version_accepted(lib->identify->version))
        rc = GWE_CONNECTOR_VERSION;
    if (rc == GW_OK && lib->single_threaded()) rc = library_ensure_shared_lock(lib);
    if (rc != GW_OK) {
        free_record(lib);
        return rc;
    }
    // Codes are given out only after every check, so a failed load uses none up. With the counter
    // at 0x10000, as library_free_all leaves it, the first library gets 0x10001 and the next one
    // 0x20001.
    lib->code = s.connectorCodeCounter + 1;
    s.connectorCodeCounter += kCodeStep;
    if (lib->kind() == GWXKIND_METACONNECTOR)
        lib->subConnectionProperty = first_connection_property(lib->identify);
    *out = lib;
    return GW_OK;
}

}  // namespace

bool library_version_accepted(uint32_t version) {
    return (version >= GWX_VERSION_MIN && version <= GWX_VERSION_MAX) ||
           version == GWX_VERSION_OLD;
}

GWSTATUS library_load(std::string_view name, uint32_t kind, bool quiet, ConnectorLibrary **out) {
    *out = nullptr;
    GlobalState *s = session();
    if (!s) return GWE_NO_SESSION;
    if (!plain_name(name)) return GWE_CONNECTOR_LOAD;
    // The activity library is turned away by name, in any letter case, before its file is touched.
    if (ascii_equal_nocase(name, activity_library_name())) return GWE_CONNECTOR_INVALID;

    // Held over both the search and the load, so two threads asking for the same name cannot each
    // load and identify it.
    LockGuard guard(s->libraryLock);
    for (ConnectorLibrary *lib = s->libraries; lib; lib = lib->next) {
        if (!ascii_equal_nocase(lib->name, name)) continue;
        // Loaded already.  Of another kind it stays what it is: loading
        // it again would identify it a second time.
        if (!kind_matches(lib->kind(), kind)) return GWE_CONNECTOR_INVALID;
        *out = lib;
        return GW_OK;
    }
    ConnectorLibrary *lib = nullptr;
    GWSTATUS rc = load_new(*s, name, kind, quiet, &lib);
    if (rc != GW_OK) return rc;
    // The record is linked only when complete, so others walking the list never meet one without
    // its identify record. A failed load leaves no trace, and a later call tries the file again.
    lib->next = s->libraries;
    s->libraries = lib;
    *out = lib;
    return GW_OK;
}

GWSTATUS library_load(const GWSTREAM *name, uint32_t kind, bool quiet, ConnectorLibrary **out,
                      std::string *native) {
    *out = nullptr;
    // `native` is emptied first and filled before the load, so it is empty if the conversion fails
    // but holds the name if only the load does.
    if (native) native->clear();
    if (!session()) return GWE_NO_SESSION;
    if (!name) return GWE_CONNECTOR_LOAD;
    ScopedStream text;
    GWSTATUS rc = GWStreamConvert(&text.s, name, GWCONVF_KEEPDEST, GWSTREAMFMT_NATIVE, nullptr,
                                  nullptr);
    if (rc != GW_OK) return GWE_CONNECTOR_LOAD;
    const std::string_view view(stream_data(&text.s), stream_data_length(&text.s));
    if (native) {
        try {
            native->assign(view);
        } catch (const std::bad_alloc &) {
            return GWE_MEMORY;
        }
    }
    return library_load(view, kind, quiet, out);
}

GWSTATUS library_ensure_shared_lock(ConnectorLibrary *lib) {
    // The flag says that the question is settled, not that a lock exists: in single-threaded mode
    // it becomes true while sharedLock stays null. If lock_create fails it stays false, and the
    // next call tries again.
    if (lib->hasSharedLock) return GW_OK;
    GlobalState *s = state();
    if (s && !s->singleThreaded) {
        GWSTATUS rc = lock_create(&lib->sharedLock);
        if (rc != GW_OK) return rc;
    }
    lib->hasSharedLock = true;
    return GW_OK;
}

void library_free_all(GlobalState &s) {
    while (ConnectorLibrary *lib = s.libraries) {
        // The head moves on before the record is freed, so the list never starts at a deleted one.
        // No lock is taken here.
        s.libraries = lib->next;
        free_record(lib);
    }
    s.connectorCodeCounter = 0x10000;
}

const GWXPROPDEF *library_find_property(const ConnectorLibrary *lib, GWPROPID id) {
    // Id 0 marks the end of the table and can never be found, so it is refused at once. Ids are
    // compared whole, flag bits included.
    if (!lib || !lib->identify->properties || id == 0) return nullptr;
    for (const GWXPROPDEF *p = lib->identify->properties; p->id; ++p)
        if (p->id == id) return p;
    return nullptr;
}

const GWXLABEL *library_find_label(const ConnectorLibrary *lib, uint32_t number) {
    if (!lib || !lib->identify->labels || number == 0) return nullptr;
    for (const GWXLABEL *l = lib->identify->labels; l->number; ++l)
        if (l->number == number) return l;
    return nullptr;
}

// The message composer's property names: the connection's library table
// first (the entry's own name, else the standard name).
bool connector_property_name(const Connection *connection, GWPROPID id, std::string &name) {
    if (!connection || !connection->library) return false;
    const GWXPROPDEF *p = library_find_property(connection->library, id);
    if (!p) return false;
    if (!p->name) return false;  // the composer falls back to the standard name
    // A borrowed view of the library's own text, with its length and format, so that it can be
    // converted without a copy. The const_cast is there only because the buffer member is not
    // const.
    GWSTREAM text{};
    text.length = p->nameLength;
    text.format = connection->library->text_format();
    text.buffer = const_cast<char *>(p->name);
    text.flags = kStreamBorrowed;
    return text_append_vmbcs(&text, name) == GW_OK;
}

}  // namespace gw
