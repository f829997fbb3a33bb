// Exports: loading and releasing table files, and what they tell about
// themselves.
#include <cstdlib>
#include <cstring>

#include "guard.h"
#include "table_library.h"
#include "tlb_format.h"
#include "xstxt.h"

using namespace xs;
using namespace gw::tlb;

namespace {

// Default table file names of this library: the main file and the
// extension file.
const char *const kTableFileNames[] = {"gwci2.tlb", "gwci2e.tlb"};
// Callers must supply this many bytes whatever the name's length, since strncpy pads the rest with
// zeros.
constexpr std::size_t kTableFileNameRoom = 32;

// Tells whether the address is the exact start of a record in one of the catalog's lists. With
// records of 200 bytes, a list at 1000 and a count of 3, address 1400 passes (400 / 200 = 2), 1450
// falls inside a record, and 1600 is past the end (600 / 200 = 3).
bool on_catalog_entry(const TableImage &image, const uint8_t *address) {
    for (unsigned row = 0; row < kRowCount; ++row) {
        for (uint32_t column = 0; column < image.rowLength; ++column) {
            const uint8_t *cell = image.base + image.directory + directory_entry(row, column, image.rowLength);
            const uint32_t count = rd32(cell + dir::kListCount);
            if (count == 0) continue;
            // The list offset is signed and counts from the data area, so the sum is made in 64
            // bits to allow lists before it.
            const uint8_t *first = image.base + (static_cast<int64_t>(image.dataArea) + rdi32(cell + dir::kListOffset));
            // An address below the list would wrap to a huge value in the unsigned distance.
            if (address < first) continue;
            const std::size_t distance = static_cast<std::size_t>(address - first);
            if (distance % image.recordSize == 0 && distance / image.recordSize < count) return true;
        }
    }
    return false;
}

// Writes all 64 bytes of out, with zeros after the slots copied from the table.
void copy_locale_list(char *out, const uint8_t *list) {
    memset(out, 0, 64);
    memcpy(out, list, th::kLocaleSlots * th::kLocaleSlotSize);
}

}  // namespace

extern "C" {

// The anchor takes over the library reference that library_acquire gives, and xsTXTExit hands it
// back.
XSTXTSTATUS xsTXTInit(xsTXTAnchorBlock **anchor, const xsTXTInitBlock *init) {
    return guarded([&]() -> Status {
        if (!anchor) return kArgument;
        *anchor = nullptr;
        if (!init || !init->tlbPath || init->reserved != 0) return kArgument;
        xsTXTTableLibrary *library = nullptr;
        Status warning = kOk;
        const Status status = library_acquire(*init->tlbPath, library, warning);
        if (status != kOk) return status;
        xsTXTAnchorBlock *made = static_cast<xsTXTAnchorBlock *>(calloc(1, sizeof(xsTXTAnchorBlock)));
        if (!made) {
            // No anchor exists to carry the reference, so it is given back here.
            library_release(library);
            return kNoMemory;
        }
        made->signature = XSTXT_ANCHOR_SIGNATURE;
        made->version = XSTXT_ANCHOR_VERSION;
        made->library = library;
        *anchor = made;
        // A warning is returned together with a finished anchor, so callers should look at the
        // anchor as well as the status, and still close it with xsTXTExit.
        return warning;
    });
}

XSTXTSTATUS xsTXTExit(xsTXTAnchorBlock **anchor) {
    return guarded([&]() -> Status {
        if (!anchor || !anchor_valid(*anchor)) return kArgument;
        xsTXTAnchorBlock *held = *anchor;
        // The status is kept until the end: the anchor is freed and the caller's pointer cleared
        // even when the release reports a failure.
        const Status status = library_release(held->library);
        held->signature = 0;  // a stale copy of the pointer is refused from now on
        free(held);
        *anchor = nullptr;
        return status;
    });
}

XSTXTSTATUS xsTXTGetTLBPath(xsTXTTLBPath *out, const xsTXTAnchorBlock *anchor) {
    return guarded([&]() -> Status {
        if (!anchor || !anchor->library) return kNullRecord;
        if (!out) return kArgument;
        *out = anchor->library->path;
        return kOk;
    });
}

// Selector 1 gives the main file's name and 2 the extension file's; others are refused with the
// buffer untouched.
XSTXTSTATUS xsTXTGetTLBInfoExt(char *buffer, uint32_t selector) {
    if (!buffer || selector < 1 || selector > 2) return kArgument;
    strncpy(buffer, kTableFileNames[selector - 1], kTableFileNameRoom - 1);
    buffer[kTableFileNameRoom - 1] = 0;
    return kOk;
}

XSTXTSTATUS xsTXTGetTLBInfo(char *buffer) { return xsTXTGetTLBInfoExt(buffer, 1); }

XSTXTSTATUS xsTXTGetVersionInfo(uint16_t libraryVersion[4], uint16_t fileVersion[4],
                                const xsTXTAnchorBlock *anchor) {
    if (libraryVersion) memcpy(libraryVersion, kLibraryVersion, sizeof kLibraryVersion);
    // A caller that wants only the library's version needs no anchor, so this return comes before
    // the anchor is tested.
    if (!fileVersion) return kOk;
    memset(fileVersion, 0, 4 * sizeof(uint16_t));
    if (!anchor_valid(anchor) || !anchor->library) return kArgument;
    memcpy(fileVersion, anchor->library->fileVersion, 4 * sizeof(uint16_t));
    return kOk;
}

XSTXTSTATUS xsTXTGetTableInfo(xsTXTAnchorBlock *const *anchor, const void *entry, xsTXTTableInfo *out) {
    return guarded([&]() -> Status {
        if (out) memset(out, 0, sizeof *out);
        if (!anchor || !anchor_valid(*anchor) || !(*anchor)->library || !entry || !out) return kArgument;
        const TableImage &image = (*anchor)->library->image;
        const uint8_t *at = static_cast<const uint8_t *>(entry);
        // Membership is tested first, so the signature is read only from an address known to be a
        // record of the loaded image.
        if (!on_catalog_entry(image, at) || !is_signature(rd16(at + th::kSignature))) return kArgument;
        out->csid = rd16(at + th::kCsid);
        // For other classes csid2 keeps the 0 from the memset above.
        if (rd16(at + th::kClass) == cls::kTranslation) out->csid2 = rd16(at + th::kSecondCsid);
        copy_locale_list(out->countries, at + th::kCountries);
        copy_locale_list(out->languages, at + th::kLanguages);
        out->version = rd16(at + th::kVersion);
        return kOk;
    });
}

}  // extern "C"
