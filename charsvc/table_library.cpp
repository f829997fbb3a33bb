/*
 * Keeps the process-wide list of loaded table files and builds or tears down the records in it.
 * library_acquire searches the list under its lock and, on a miss, registers the path, maps the
 * file and has library_from_image build the record with its two pivot sessions. Each acquire adds
 * a reference, and the library_release that drops the last one unlinks and destroys the record.
 * Loading and unloading both happen with the list lock held, so two threads asking for one path
 * cannot load it side by side.
 */
#include "table_library.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "table_search.h"
#include "tlb_format.h"
#include "xlate_cache.h"

namespace xs {

using namespace gw::tlb;

namespace {

constexpr std::size_t kPathCompareLength = sizeof(xsTXTTLBPath::path);
constexpr Locale kAnyLocaleHere = {{'*', '*', '*', '*'}};

// The process list and its lock.  A statically initialised mutex needs no
// creation step, so nothing has to serialise its first use.
pthread_mutex_t g_listLock = PTHREAD_MUTEX_INITIALIZER;
xsTXTTableLibrary *g_first = nullptr;
uint32_t g_listOwner = 0;  // process id << 16 | thread id of the holder, for debugging

class ListLock {
public:
    ListLock() {
        pthread_mutex_lock(&g_listLock);
        // The owner is written and cleared only while the mutex is held, so it needs no protection
        // of its own.
        g_listOwner = (static_cast<uint32_t>(getpid()) << 16) | static_cast<uint32_t>(syscall(SYS_gettid));
    }
    ~ListLock() {
        g_listOwner = 0;
        pthread_mutex_unlock(&g_listLock);
    }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;
};

bool current_version(const xsTXTTableLibrary *library) {
    return library->fileVersion[0] == file::kMajor && library->fileVersion[1] == file::kMinor;
}

// Releases what a record holds besides itself.
Status unload(xsTXTTableLibrary *library) {
    // The sessions were opened over the mapped image, so they are closed before the file is
    // unmapped.
    close_session(library->pivotVmbcs);
    close_session(library->pivotUnicode);
    library->pivotVmbcs = library->pivotUnicode = nullptr;
    Status status = unmap_file(library->file);
    const Status registry = registry_release(library->registry);
    // Both releases run whatever the first returns; the unmap status takes precedence.
    return status != kOk ? status : registry;
}

Status create(const xsTXTTLBPath &path, xsTXTTableLibrary *&out) {
    out = nullptr;
    xsTXTTLBPath own = path;
    // The copy is terminated by force, because the caller's path may fill the whole array and the
    // calls below need a C string.
    own.path[sizeof own.path - 1] = 0;
    RegistryEntry registry;
    FileMap file;
    Status status = registry_acquire(own.path, registry);
    if (status == kOk) status = map_file(own.path, file);
    if (status == kOk) status = library_from_image(file.data, file.size, own, out);
    if (status != kOk) {
        // The record takes over the mapping and registry entry only after everything succeeded, so
        // until then they are given back here.
        unmap_file(file);
        registry_release(registry);
        return status;
    }
    out->registry = std::move(registry);
    out->file = file;
    return kOk;
}

}  // namespace

Status library_acquire(const xsTXTTLBPath &path, xsTXTTableLibrary *&library, Status &warning) {
    library = nullptr;
    warning = kOk;
    ListLock lock;
    xsTXTTableLibrary *found = g_first;
    // A record with another minor version never matches, so each acquire of such a file loads a
    // record of its own, and the warning below can arise only for a record just loaded.
    while (found && !(strncmp(found->path.path, path.path, kPathCompareLength) == 0 && current_version(found)))
        found = found->next;
    if (!found) {
        const Status status = create(path, found);
        if (status != kOk) return status;
        found->next = g_first;
        if (g_first) g_first->prev = found;
        g_first = found;
    }
    ++found->references;
    if (!current_version(found)) warning = kTableMinor;
    library = found;
    return kOk;
}

Status library_release(xsTXTTableLibrary *library) {
    if (!library || library->signature != kLibrarySignature) return kNullRecord;
    ListLock lock;
    // The count is lowered under the lock, so no library_acquire can pick up the record between
    // its reaching zero and its removal from the list.
    if (--library->references > 0) return kOk;
    if (library->prev) library->prev->next = library->next;
    else g_first = library->next;
    if (library->next) library->next->prev = library->prev;
    return library_destroy(library);
}

Status library_from_image(const uint8_t *data, std::size_t size, const xsTXTTLBPath &path,
                          xsTXTTableLibrary *&out) {
    out = nullptr;
    // Value initialisation zeroes the links, the reference count and the session pointers, so
    // library_destroy can take a record that was only partly built.
    xsTXTTableLibrary *library = new (std::nothrow) xsTXTTableLibrary();
    if (!library) return kNoMemory;
    library->signature = kLibrarySignature;
    library->version = 1;
    memcpy(library->libraryVersion, kLibraryVersion, sizeof library->libraryVersion);
    library->path = path;
    Status status = load_image(data, size, library->image);
    if (status == kOk) {
        memcpy(library->fileVersion, library->image.version, sizeof library->fileVersion);
        const uint8_t *entry = nullptr;
        status = find_table_any_row(library->image, cls::kIdentifierMaps, kAnyLocaleHere, entry);
        // Identifier maps are optional: without that table idmap stays null and loading goes on,
        // while a corrupt list or an unusable body fails the load.
        if (status == kOk) status = body_of(library->image, entry, library->idmap);
        else if (status == kNoTable) status = kOk;
    }
    if (status == kOk) {
        // The pivot sessions are opened through this anchor, so it has to point at the record,
        // with image and idmap already set, before open_session runs.
        library->inner = {XSTXT_ANCHOR_SIGNATURE, XSTXT_ANCHOR_VERSION, library};
        static const char kAny[4] = {'*', '*', '*', '*'};
        status = open_session(library->pivotUnicode, XSTXT_LOCALE_PAIR, kAny, kCsidUnicode, 1, nullptr,
                              &library->inner, kInternalSession);
        if (status == kOk)
            status = open_session(library->pivotVmbcs, XSTXT_LOCALE_PAIR, kAny, kCsidVmbcs, 1, nullptr,
                                  &library->inner, kInternalSession);
    }
    if (status != kOk) {
        // The file and registry members are still empty here, so this frees the record and its
        // sessions while the mapping stays with the caller.
        library_destroy(library);
        return status;
    }
    out = library;
    return kOk;
}

Status library_destroy(xsTXTTableLibrary *library) {
    if (!library) return kOk;
    const Status status = unload(library);
    destroy_lookup_cache(library);
    delete library;
    return status;
}

bool anchor_valid(const xsTXTAnchorBlock *anchor) {
    return anchor && anchor->signature == XSTXT_ANCHOR_SIGNATURE && anchor->version == XSTXT_ANCHOR_VERSION;
}

int library_count() {
    ListLock lock;
    int count = 0;
    for (const xsTXTTableLibrary *library = g_first; library; library = library->next) ++count;
    return count;
}

}  // namespace xs
