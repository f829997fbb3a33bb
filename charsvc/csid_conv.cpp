/*
 * Answers questions about character set identifiers, code pages, locales and names by lookups in
 * the identifier mapping body of the anchor's library. csid_conv_ext checks its arguments, lets
 * the direction decide which pointer is read and which is written, and hands over to one helper
 * per kind of answer. Many helpers write a fallback value as well as returning a failing status,
 * so the output alone does not tell success. csid_conv is the narrower entry with a fixed
 * platform, and for direction 1 it also requires that the file can translate the csid found.
 */
#include "csid_conv.h"

#include <cstring>

#include "id_maps.h"
#include "table_library.h"
#include "table_search.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

// csid_conv_ext applies this to every direction, even those whose lookup makes no use of the
// platform.
bool known_platform(uint32_t platform) {
    switch (platform) {
        case 16: case 32: case 48: case 64: case 80: case 96: case 112: case 128: case 144: case 256: return true;
        default: return false;
    }
}

bool output_first(uint32_t direction) {
    switch (direction) {
        case 1: case 3: case 5: case 6: case 8: case 16: return true;
        default: return false;
    }
}

// Slot of the code page table of a platform: direction 1 (code page to
// csid) when `toCsid`, else direction 2.
unsigned code_page_slot(uint32_t platform, bool toCsid) {
    // These three platforms share one pair of tables.
    if (platform == 16 || platform == 32 || platform == 256)
        return toCsid ? idmap::kCodePageToCsid : idmap::kCsidToCodePage;
    // Platform 112 has no tables of its own and uses those of 64.
    const uint32_t shared = platform == 112 ? 64 : platform;
    unsigned i = 0;
    while (i < 6 && idmap::kOtherPlatforms[i] != shared) ++i;
    // Each remaining platform has two adjacent slots, to csid and then from csid: position 2 in
    // the list gives offsets 4 and 5 from the first slot.
    return idmap::kOtherPlatformsFirst + 2 * i + (toCsid ? 0 : 1);
}

uint16_t unknown_csid(uint32_t platform) { return platform == 128 ? 64 : platform == 144 ? 77 : kCsidAscii; }

// Writes four bytes whatever the size of the value, so the output must have room for a uint32_t;
// memcpy lets it be unaligned.
void put_number(void *out, uint32_t value) { memcpy(out, &value, sizeof value); }

// Numeric inputs are read as two bytes only, unlike the four that put_number writes.
uint16_t get_u16(const void *in) {
    uint16_t v;
    memcpy(&v, in, sizeof v);
    return v;
}

// Copies a name field (zero-padded, at most `size` bytes) as a terminated
// string into an output of XSTXT_NAME_SIZE bytes.
void put_name(void *out, const uint8_t *name, std::size_t size) {
    char *o = static_cast<char *>(out);
    std::size_t n = 0;
    // The second test keeps one byte for the terminator, so a name that fills the output is cut
    // short.
    while (n < size && n + 1 < XSTXT_NAME_SIZE && name[n]) {
        o[n] = static_cast<char>(name[n]);
        ++n;
    }
    o[n] = 0;
}

Status from_code_page(const TableImage &image, const uint8_t *body, uint32_t platform, const void *in, void *out) {
    uint16_t csid = 0;
    const Status status = lookup_code(image, body, code_page_slot(platform, true), get_u16(in), csid);
    // The fallback is written even when the lookup fails, and the failing status is still returned
    // with it.
    put_number(out, status == kOk ? csid : unknown_csid(platform));
    return status;
}

Status to_code_page(const TableImage &image, const uint8_t *body, uint32_t platform, const void *in, void *out) {
    uint16_t codePage = 0;
    const Status status = lookup_code(image, body, code_page_slot(platform, false), get_u16(in), codePage);
    put_number(out, status == kOk ? codePage : 0);
    return status;
}

Status from_name(const TableImage &image, const uint8_t *body, const void *in, void *out) {
    // Written first so that each failing return below leaves 0 in the output.
    put_number(out, 0);
    const uint8_t *value = nullptr;
    const Status status = lookup_name(image, body, idmap::kNameToCsid, static_cast<const char *>(in), value);
    if (status != kOk) return status;
    // The name exists but its entry is flagged, so it is reported as a missing table and its csid
    // is not given out.
    if (rd16(value + 2) & idmap::name_entry::kFlagUnusable) return kNoTable;
    put_number(out, rd16(value));
    return kOk;
}

Status to_name(const TableImage &image, const uint8_t *body, const void *in, void *out) {
    static_cast<char *>(out)[0] = 0;
    const uint8_t *name = nullptr;
    uint16_t flags = 0;
    const Status status = lookup_code_name(image, body, idmap::kCsidToName, get_u16(in), name, flags);
    if (status == kOk) put_name(out, name, idmap::code_name_entry::kNameSize);
    return status;
}

// A name looked up in one of the name tables whose values are text (a
// locale, an ISO code, a platform name): the value's characters, terminated.
Status text_value(const TableImage &image, const uint8_t *body, unsigned slot, const char *name, void *out) {
    static_cast<char *>(out)[0] = 0;
    const uint8_t *value = nullptr;
    const Status status = lookup_name(image, body, slot, name, value);
    if (status == kOk) put_name(out, value, 4);
    return status;
}

// Language name to locale: the name, then its first two letters, then the
// locale that matches any table.
Status to_locale(const TableImage &image, const uint8_t *body, const char *name, void *out) {
    const uint8_t *value = nullptr;
    Status status = lookup_name(image, body, idmap::kLanguageToLocale, name, value);
    // A name of one or two letters would only repeat the same lookup. A longer one such as
    // "german" is tried again as "ge".
    if (status == kNotFound && strlen(name) > 2) {
        const char two[3] = {name[0], name[1], 0};
        status = lookup_name(image, body, idmap::kLanguageToLocale, two, value);
    }
    // Exactly four bytes are written with no terminator, unlike the text that text_value produces.
    if (status == kOk) memcpy(out, value, 4);
    else if (status == kNotFound || status == kNoTable) memcpy(out, "****", 4);
    else return status;
    return kOk;
}

// ISO code to platform name: a code written in upper case is taken for a
// country first, any other for a language first.
Status iso_to_platform(const TableImage &image, const uint8_t *body, const char *code, void *out) {
    // lookup_name folds case, so the case of the first letter settles only the order: "DE" tries
    // countries first, "de" languages first.
    const bool country = code[0] >= 'A' && code[0] <= 'Z';
    const unsigned first = country ? idmap::kIsoCountryToPlatform : idmap::kIsoLanguageToPlatform;
    const unsigned second = country ? idmap::kIsoLanguageToPlatform : idmap::kIsoCountryToPlatform;
    const Status status = text_value(image, body, first, code, out);
    if (status != kNotFound && status != kNoTable) return status;
    const Status other = text_value(image, body, second, code, out);
    // If the second table is absent, the first answer stands, so a plain "not found" is not hidden
    // by kNoTable.
    return other == kNoTable ? status : other;
}

}  // namespace

Status csid_conv_ext(void *first, void *second, uint32_t direction, uint32_t platform,
                     const xsTXTAnchorBlock *anchor) {
    // The anchor must pass anchor_valid before its library pointer is read.
    if (!anchor_valid(anchor) || !anchor->library || !known_platform(platform)) return kArgument;
    void *out = output_first(direction) ? first : second;
    const void *in = output_first(direction) ? second : first;
    if (!out || !in) return kArgument;
    const TableImage &image = anchor->library->image;
    const uint8_t *body = anchor->library->idmap;
    const char *name = static_cast<const char *>(in);
    switch (direction) {
        case 1: return from_code_page(image, body, platform, in, out);
        case 3: return from_name(image, body, in, out);
        case 4: return to_name(image, body, in, out);
        case 5: return to_locale(image, body, name, out);
        case 6: return text_value(image, body, idmap::kPlatformLanguageToIso, name, out);
        case 7: return text_value(image, body, idmap::kPlatformName, name, out);
        case 8: return text_value(image, body, idmap::kPlatformCountryToIso, name, out);
        case 9: return iso_to_platform(image, body, name, out);
        case 16: {
            // On other platforms this direction succeeds and leaves the output untouched.
            if (platform != 144) return kOk;
            uint16_t csid = 0;
            const Status status = lookup_code(image, body, idmap::kPlatform144Direction16, get_u16(in), csid);
            put_number(out, status == kOk ? csid : 77);
            return status;
        }
        // Direction 2 arrives here, and so does any number without a case of its own; output_first
        // sends their result to `second`.
        default: return to_code_page(image, body, platform, in, out);
    }
}

Status csid_conv(void *first, void *second, uint32_t direction, const xsTXTAnchorBlock *anchor) {
    if (direction == 2) {
        if (!second) return kNotFound;
        return csid_conv_ext(first, second, 2, XSTXT_PLATFORM_WIN32, anchor);
    }
    if (direction != 1 || !first) return kArgument;
    // Set beforehand because csid_conv_ext can refuse its arguments without writing anything.
    put_number(first, kCsidAscii);
    const Status status = csid_conv_ext(first, second, 1, XSTXT_PLATFORM_WIN32, anchor);
    if (status != kOk) {
        put_number(first, kCsidAscii);
        return status;
    }
    uint32_t csid = 0;
    memcpy(&csid, first, sizeof csid);
    // The success of csid_conv_ext has already shown that the anchor and its library are there.
    const TableImage &image = anchor->library->image;
    const uint8_t *entry = nullptr;
    // Only the existence of a translation matters, so the entry itself is not used. VMBCS is
    // searched only if Unicode fails, and the status of the last search decides the error
    // returned.
    Status found = find_translation(image, static_cast<uint16_t>(csid), kCsidUnicode, entry);
    if (found != kOk) found = find_translation(image, static_cast<uint16_t>(csid), kCsidVmbcs, entry);
    if (found != kOk) {
        put_number(first, kCsidAscii);
        return found == kCorruptTable ? found : kNoTable;
    }
    return kOk;
}

}  // namespace xs
