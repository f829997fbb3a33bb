// Listing the connector libraries of the install directory and looking one
// up by name: GWSessionListConnector, GWSessionLookupConnector and their
// metaconnector and activity forms.
#include <string>

#include "common/codes.h"
#include "core/activity.h"
#include "core/connector_library.h"
#include "core/global.h"
#include "data/list_layout.h"
#include "data/stream.h"

namespace gw {
namespace {

// put_labels sizes its length table from this count, so changing it changes the layout of the list
// that clients receive.
constexpr uint32_t kListedLabels = 11;
constexpr uint32_t kPublishedNumbers = 5;  // identify flags and the four numbers
constexpr std::string_view kLibraryPattern = "*.gwx";
constexpr size_t kPrefixLength = 1;     // "n"
constexpr size_t kExtensionLength = 4;  // ".gwx"

struct ListingOuts {
    GWSTREAM *name;
    GWINT *code;
    GWSTREAM *numbers;
    GWSTREAM *labels;

    // Each out is optional, so every pointer is tested. Both operations call this before their
    // first check, which means that any error they return comes with empty outs.
    void clear() const {
        if (name) GWStreamFreeBuffer(name);
        if (code) *code = 0;
        if (numbers) GWStreamFreeBuffer(numbers);
        if (labels) GWStreamFreeBuffer(labels);
    }
};

// The five published numbers as a number list.
GWSTATUS put_numbers(const ConnectorLibrary *lib, GWSTREAM *out) {
    std::string list(kValueListHeader + kElementSize * kPublishedNumbers, '\0');
    store_u16(&list[0], kPublishedNumbers);
    store_u16(&list[2], 0);
    const uint32_t *words = &lib->identify->flags;  // flags, then numbers[0..3]
    for (uint32_t i = 0; i < kPublishedNumbers; ++i) {
        // Only words[0] is read through the pointer; the others go through the array, so nothing
        // depends on how the two members lie in the record. Each integer becomes a GWFLOAT before
        // its bytes are copied: i = 0 is the flags, i = 4 is numbers[3].
        const GWFLOAT value = i == 0 ? words[0] : lib->identify->numbers[i - 1];
        std::memcpy(&list[kValueListHeader + kElementSize * i], &value, sizeof value);
    }
    return GWStreamSet(out, GWSTREAMFMT_NUMBERLIST, list.data(), static_cast<uint32_t>(list.size()));
}

// Labels 1 to 11 as a text list of VMBCS texts, empty where none.
GWSTATUS put_labels(const ConnectorLibrary *lib, GWSTREAM *out) {
    std::string texts[kListedLabels];
    for (uint32_t n = 1; n <= kListedLabels; ++n) {
        const GWXLABEL *label = library_find_label(lib, n);
        // A missing or empty label leaves its text empty but keeps its place, so position n - 1
        // always belongs to label n.
        if (!label || !label->text || !label->length) continue;
        GWSTREAM view{};
        view.length = label->length;
        view.format = lib->text_format();
        view.buffer = const_cast<char *>(label->text);
        view.flags = kStreamBorrowed;
        ScopedStream vmbcs;
        GWSTATUS rc = GWStreamConvert(&vmbcs.s, &view, GWCONVF_FORCE, GWSTREAMFMT_VMBCS, nullptr,
                                      nullptr);
        if (rc != GW_OK) return rc;
        texts[n - 1].assign(stream_data(&vmbcs.s), stream_data_length(&vmbcs.s));
    }
    // The header and the whole length table are laid out first and the texts are appended behind
    // them. With lengths 3, 0 and 5, the lengths sit at offsets 0, 2 and 4 after the header, and
    // the third text directly follows the first.
    std::string list(kTextListHeader + 2 * kListedLabels, '\0');
    store_u16(&list[0], kListedLabels);
    for (uint32_t i = 0; i < kListedLabels; ++i) {
        // A length has only 16 bits in the table, so a text above 65535 bytes would be stored with
        // a wrong length. The size of the whole list has its own limit below.
        if (texts[i].size() > 0xFFFF) return GWE_OVERFLOW;
        // The address is taken anew on each pass because appending a text can move the string's
        // buffer.
        store_u16(&list[kTextListHeader + 2 * i], static_cast<uint16_t>(texts[i].size()));
        list += texts[i];
    }
    if (list.size() > kListMaxSize) return GWE_OVERFLOW;
    return GWStreamSet(out, GWSTREAMFMT_TEXTLIST, list.data(), static_cast<uint32_t>(list.size()));
}

// Fills the outs for a library; on failure they are all cleared.
GWSTATUS answer(const ConnectorLibrary *lib, const std::string &name, const ListingOuts &outs) {
    GWSTATUS rc = GW_OK;
    // put_numbers and put_labels build strings without catching anything themselves; this is where
    // running out of memory becomes a status, before it can leave the exported functions.
    try {
        if (outs.name)
            rc = GWStreamSet(outs.name, GWSTREAMFMT_NATIVE, name.data(),
                             static_cast<uint32_t>(name.size()));
        if (rc == GW_OK && outs.numbers) rc = put_numbers(lib, outs.numbers);
        if (rc == GW_OK && outs.labels) rc = put_labels(lib, outs.labels);
    } catch (const std::bad_alloc &) {
        rc = GWE_MEMORY;
    }
    if (rc != GW_OK) {
        outs.clear();
        return rc;
    }
    // The low half counts connections, so it is cut off to give the same answer however many were
    // created: 0x20003 is reported as 0x20000.
    if (outs.code) *outs.code = static_cast<GWINT>(lib->code & 0xFFFF0000u);
    return GW_OK;
}

GWSTATUS list_libraries(uint32_t kind, int direction, const ListingOuts &outs) {
    outs.clear();
    GlobalState *s = session();
    if (!s) return GWE_NO_SESSION;
    if (GWSTATUS stop = activity_stop_request()) return stop;
    if (direction != GWLIST_FIRST && direction != GWLIST_NEXT) return GWE_BAD_DIRECTION;

    LockGuard guard(s->libraryLock);
    // Each kind has its own position, so a connector listing and a metaconnector listing can be
    // stepped through in turn. The positions belong to the session, so threads listing the same
    // kind share one.
    GWFILELIST &listing =
        kind == GWXKIND_METACONNECTOR ? s->metaconnectorListing : s->connectorListing;
    char file[GW_NAME_MAX];
    GWSTATUS rc;
    // GWLIST_NEXT with no open position starts from the beginning, which is also what happens on
    // the call after GWE_LAST_VALUE. GWLIST_FIRST drops a scan that is still under way.
    if (direction == GWLIST_FIRST || !listing) {
        if (listing) GWFileListClose(listing);
        listing = nullptr;
        // The temporary string provides the terminated text that the call needs and lives until
        // the call returns.
        rc = GWFileListFirst(GWFileExeDir(), std::string(kLibraryPattern).c_str(), file, &listing);
    } else {
        rc = GWFileListNext(file, listing);
    }
    for (; rc == GW_OK; rc = GWFileListNext(file, listing)) {
        const std::string_view entry(file);
        // A name needs at least one character between prefix and extension: "n.gwx" has 5
        // characters and is skipped, while "nab.gwx" has 7 and gives substr(1, 2), "ab".
        if (entry.size() <= kPrefixLength + kExtensionLength) continue;
        const std::string name(entry.substr(kPrefixLength,
                                            entry.size() - kPrefixLength - kExtensionLength));
        ConnectorLibrary *lib = nullptr;
        // Listing really loads each candidate, and one that fits stays loaded for the session. One
        // that fails is passed over without a status, so a broken file does not end the listing.
        if (library_load(name, kind, true, &lib) != GW_OK) continue;  // not of this kind, or broken
        // Returning from inside the loop leaves the position just after this file, so the next
        // call goes on from there, even if filling the outs failed.
        return answer(lib, name, outs);
    }
    // The end of the directory (or a directory that cannot be read).
    if (listing) GWFileListClose(listing);
    // Must be null after the close, or the next call would go on with a closed position.
    listing = nullptr;
    return GWE_LAST_VALUE;
}

GWSTATUS lookup_library(uint32_t kind, const GWSTREAM *name, const ListingOuts &outs) {
    outs.clear();
    if (!session()) return GWE_NO_SESSION;
    if (GWSTATUS stop = activity_stop_request()) return stop;
    ConnectorLibrary *lib = nullptr;
    std::string native;
    // Unlike a listing, a lookup passes the load's failure on, so the caller can tell a library
    // that cannot be loaded from one of another kind. A library that is found stays loaded.
    GWSTATUS rc = library_load(name, kind, true, &lib, &native);
    return rc != GW_OK ? rc : answer(lib, native, outs);
}

}  // namespace

// Closes the listing positions of the session (session teardown).
void library_close_listings(GlobalState &s) {
    // Takes no lock, and sets both positions to null so that calling it again does nothing.
    if (s.connectorListing) GWFileListClose(s.connectorListing);
    if (s.metaconnectorListing) GWFileListClose(s.metaconnectorListing);
    s.connectorListing = s.metaconnectorListing = nullptr;
}

}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWSessionListConnector(int direction, GWSTREAM *name, GWINT *code,
                                      GWSTREAM *numbers, GWSTREAM *labels) {
    return list_libraries(GWXKIND_CONNECTOR, direction, {name, code, numbers, labels});
}

GWAPI GWSTATUS GWSessionListMetaconnector(int direction, GWSTREAM *name, GWINT *code,
                                          GWSTREAM *numbers, GWSTREAM *labels) {
    return list_libraries(GWXKIND_METACONNECTOR, direction, {name, code, numbers, labels});
}

GWAPI GWSTATUS GWSessionLookupConnector(const GWSTREAM *name, GWINT *code, GWSTREAM *numbers,
                                        GWSTREAM *labels) {
    // The caller already has the name, so that out is null and answer leaves it out.
    return lookup_library(GWXKIND_CONNECTOR, name, {nullptr, code, numbers, labels});
}

GWAPI GWSTATUS GWSessionLookupMetaconnector(const GWSTREAM *name, GWINT *code,
                                            GWSTREAM *numbers, GWSTREAM *labels) {
    return lookup_library(GWXKIND_METACONNECTOR, name, {nullptr, code, numbers, labels});
}

// The activity forms: the same operations on the session's activity.
GWAPI GWSTATUS GWActivityListConnector(int direction, GWSTREAM *name, GWINT *code,
                                       GWSTREAM *numbers, GWSTREAM *labels) {
    return GWSessionListConnector(direction, name, code, numbers, labels);
}

GWAPI GWSTATUS GWActivityListMetaconnector(int direction, GWSTREAM *name, GWINT *code,
                                           GWSTREAM *numbers, GWSTREAM *labels) {
    return GWSessionListMetaconnector(direction, name, code, numbers, labels);
}

GWAPI GWSTATUS GWActivityLookupConnector(const GWSTREAM *name, GWINT *code, GWSTREAM *numbers,
                                         GWSTREAM *labels) {
    return GWSessionLookupConnector(name, code, numbers, labels);
}

GWAPI GWSTATUS GWActivityLookupMetaconnector(const GWSTREAM *name, GWINT *code,
                                             GWSTREAM *numbers, GWSTREAM *labels) {
    return GWSessionLookupMetaconnector(name, code, numbers, labels);
}

}  // extern "C"
