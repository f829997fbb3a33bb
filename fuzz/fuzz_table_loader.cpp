// Fuzz target over the table loader: an arbitrary image is loaded as a
// table file (header, directory, catalog lists, the pivot sessions and the
// name tables), then sessions are opened on the character sets it names,
// on both pivots and with every locale kind, and a short text is translated
// to and from Unicode with each.  Every read must stay inside the image,
// whatever it claims.
#include <cstddef>
#include <cstdint>
#include <set>

#include "session.h"
#include "table_library.h"
#include "tlb_format.h"
#include "xstxt.h"

using namespace gw::tlb;

namespace {

constexpr std::size_t kMaxSessions = 48;

// A short text to and from Unicode through whatever tables the session
// found: the lookups walk the image's range records (a small output keeps
// the engine on its full path, which reads the records themselves).
void translate_both_ways(xsTXTAnchorBlock *anchor, xsTXTStrSession *session) {
    xsTXTStrSession *unicode = nullptr;
    if (xsTXTOpenStrSession(&unicode, XSTXT_LOCALE_PAIR, "****", kCsidUnicode, 1, nullptr, anchor) != 0) return;
    static const uint8_t kText[] = {'a', 0x81, 0x40, 0x10, 0x82, 0xA0, 0x01, 0xE9, 0xFF, 0x0E, 0x14, 0x4E, 0x00, 0x41,
                                    0x8E, 0xA2, 0xA1, 0xA1, 0x30, 0x4B, 0x30, 0x99, 0x00, 0x00};
    uint8_t out[48];
    const uint32_t length = sizeof kText - 2;
    xsTXTXlateResult result;
    for (uint32_t flags : {0x1u, 0x40u, 0x2u | 0x40u}) {
        const xsTXTXlateOptions options = {flags | 0x80, 0, nullptr, nullptr, nullptr};
        xsTXTCpyXlateExt(unicode, session, out, sizeof out, kText, &length, &options, nullptr, &result);
        xsTXTCpyXlateExt(session, unicode, out, sizeof out, kText, &length, &options, nullptr, &result);
    }
    xsTXTCloseStrSession(unicode);
}

void open_and_close(xsTXTAnchorBlock *anchor, int32_t kind, const void *locale, uint16_t csid, uint8_t group) {
    xsTXTStrSession *session = nullptr;
    if (xsTXTOpenStrSession(&session, kind, locale, csid, group, nullptr, anchor) == 0) {
        translate_both_ways(anchor, session);
        const void *table = nullptr;
        for (uint32_t slot = 0; slot < 3; ++slot)
            if (TNL_get_info_table(session, 1, slot, &table) == 0 && table) {
                uint16_t a, b;
                TNL_get_table_xlate_charsets(table, &a, &b);
            }
        xsTXTCloseStrSession(session);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    xsTXTTLBPath path = {};
    xsTXTTableLibrary *library = nullptr;
    if (xs::library_from_image(data, size, path, library) != 0) return 0;
    xsTXTAnchorBlock anchor = {XSTXT_ANCHOR_SIGNATURE, XSTXT_ANCHOR_VERSION, library};

    // Character sets named by the translation lists of every row.
    std::set<uint16_t> csids;
    for (unsigned row = 0; row < kRowCount && csids.size() < kMaxSessions; ++row) {
        const xs::CatalogList list = xs::catalog_list(library->image, row, cls::kTranslation);
        for (uint32_t i = 0; i < list.count && csids.size() < kMaxSessions; ++i) {
            csids.insert(rd16(list.entry(i) + th::kCsid));
            csids.insert(rd16(list.entry(i) + th::kSecondCsid));
            xsTXTTableInfo info;
            xsTXTAnchorBlock *held = &anchor;
            xsTXTGetTableInfo(&held, list.entry(i), &info);
        }
    }
    for (uint16_t csid : csids) open_and_close(&anchor, XSTXT_LOCALE_PAIR, "****", csid, 1);
    open_and_close(&anchor, XSTXT_LOCALE_TAG, "en-us", kCsidUnicode, 1);
    open_and_close(&anchor, XSTXT_LOCALE_TAG, "de-xx", kCsidUnicode, 1);
    open_and_close(&anchor, 0, "ENU", kCsidVmbcs, 16);
    open_and_close(&anchor, XSTXT_LOCALE_LANGID, XSTXT_LANGID(0x0411), kCsidVmbcs, 16);
    open_and_close(&anchor, XSTXT_LOCALE_PAIR, "THth", 9, 1);

    xs::library_destroy(library);
    return 0;
}
