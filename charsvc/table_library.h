// The table library: one record per loaded table file per process, in a
// process-wide list, shared by every anchor that names the same file.
#pragma once

#include <atomic>
#include <cstdint>

#include "file_map.h"
#include "session.h"
#include "shared_registry.h"
#include "table_image.h"
#include "xstxt.h"

namespace xs {
class LookupCache;
}

struct xsTXTTableLibrary {
    uint16_t signature;  // 0x4249 "IB"
    uint16_t version;    // 1
    uint16_t libraryVersion[4];
    const uint8_t *idmap;  // body of the class 67 table, null when none
    xsTXTTableLibrary *prev;
    xsTXTTableLibrary *next;
    xsTXTTLBPath path;
    uint32_t references;  // anchors holding the record
    uint16_t fileVersion[4];
    xs::TableImage image;  // directory parameters and the mapped file
    xs::RegistryEntry registry;
    xs::FileMap file;
    xsTXTAnchorBlock inner;  // an anchor of the record's own, for its pivot sessions
    xsTXTStrSession *pivotUnicode;
    xsTXTStrSession *pivotVmbcs;
    std::atomic<xs::LookupCache *> lookups;  // translation lookups, made on first use (xlate_cache.h)
};

namespace xs {

constexpr uint16_t kLibrarySignature = 0x4249;
constexpr uint16_t kLibraryVersion[4] = {2, 1, 9, 0xA450};

// Finds the loaded file of the path (of the current version) or loads it,
// and counts one more holder.  `warning` receives 1567 when the file's minor
// version is not the current one.
Status library_acquire(const xsTXTTLBPath &path, xsTXTTableLibrary *&library, Status &warning);

// Counts one holder out; the last one unloads the file.
Status library_release(xsTXTTableLibrary *library);

// A record over a table image already in memory, with its pivot sessions
// and without registry entry or mapping (the loader's core, which the fuzz
// target drives directly).  The image must outlive the record.
Status library_from_image(const uint8_t *data, std::size_t size, const xsTXTTLBPath &path,
                          xsTXTTableLibrary *&library);

// Frees a record outside the process list, with what it holds.
Status library_destroy(xsTXTTableLibrary *library);

// Whether the anchor carries its signature and version.
bool anchor_valid(const xsTXTAnchorBlock *anchor);

// Number of table libraries in the process list (for tests).
int library_count();

}  // namespace xs
