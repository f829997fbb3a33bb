/*
 * Opens and closes string sessions over a loaded table library. Opening checks the arguments,
 * allocates a zeroed record and fills it in steps: locale, class tables, compare masks,
 * translation tables and, for VMBCS, a companion session. A step that fails leaves a partly filled
 * record to the ordinary close routine, so a new step must leave nothing behind that closing
 * cannot handle. The `setUp` marks are 1 during opening and closing and 0 in between.
 */
#include "session.h"

#include <cstdlib>
#include <cstring>

#include "conv_module.h"
#include "session_locale.h"
#include "table_library.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

const char kQuestion[] = "?";
const uint16_t kUnicodeQuestion[] = {u'?', 0};
constexpr Locale kThaiLocale = {{'T', 'H', 't', 'h'}};

// Class 19 holds the address of the data of its table's first range record.
Status thai_value(const TableImage &image, const uint8_t *body, const void *&value) {
    const uint8_t *descriptor = body + th::kDescriptor;
    const uint16_t first = rd16(body + th::kFirstRecord);
    const uint8_t *record = descriptor + first;
    // An offset of 0 means there is no range record; the second test covers the record up to the
    // end of its 4-byte data offset before that is read.
    if (first == 0 || !in_image(image, record, rr::kData + 4)) return kBadTable;
    // The offset is signed and counts from the record, so it can point backwards; hence the test
    // against the image base.
    const uint8_t *data = record + rdi32(record + rr::kData);
    if (data < image.base || !in_image(image, data, 1)) return kBadTable;
    value = data;
    return kOk;
}

Status load_class_tables(xsTXTStrSession *s, const TableImage &image, const Locale &locale) {
    for (unsigned tableClass = kFirstSlotClass; tableClass <= kLastSlotClass; ++tableClass) {
        const bool thai = tableClass == cls::kThai;
        const uint8_t *entry = nullptr;
        Status status;
        // Class 19 is searched in the VMBCS row under a fixed locale, whatever the session's own
        // csid and locale are.
        if (thai) status = find_table(image, kRowVmbcs, tableClass, kThaiLocale, entry);
        else if (s->csid == kCsidAny) status = find_table_any_row(image, tableClass, locale, entry);
        else status = find_table(image, row_for_csid(s->csid), tableClass, locale, entry);
        // A missing class table is no error: its slot stays null from calloc. Other failures end
        // the opening.
        if (status == kNoTable) continue;
        if (status != kOk) return status;
        const uint8_t *body = nullptr;
        if ((status = body_of(image, entry, body)) != kOk) return status;
        const void *&slot = s->tables[tableClass - kFirstSlotClass];
        if (thai) {
            if ((status = thai_value(image, body, slot)) != kOk) return status;
        } else {
            slot = body;
        }
        if ((status = bind_module(s, image, body, tableClass, nullptr)) != kOk) return status;
    }
    return kOk;
}

Status load_translation_tables(xsTXTStrSession *s, const TableImage &image, uint32_t flags) {
    static const uint16_t kPartners[kXlateSlots] = {kCsidUnicode, kCsidVmbcs, kCsidAny};
    static const uint32_t kSkips[kXlateSlots] = {kSkipSlot0, kSkipSlot1, kSkipSlot2};
    bool skippedByFlag[kXlateSlots] = {};
    for (unsigned i = 0; i < kXlateSlots; ++i) {
        if (flags & kSkips[i]) {
            skippedByFlag[i] = true;
            continue;
        }
        // A session needs no table to its own csid, except VMBCS, which does look for a
        // VMBCS-to-VMBCS table.
        if (kPartners[i] == s->csid && s->csid != kCsidVmbcs) continue;
        const uint8_t *entry = nullptr;
        Status status = find_translation(image, s->csid, kPartners[i], entry);
        if (status == kNoTable) continue;
        if (status != kOk) return status;
        if ((status = body_of(image, entry, s->slots[i].table)) != kOk) return status;
        if ((status = bind_module(s, image, s->slots[i].table, cls::kTranslation, &s->slots[i])) != kOk)
            return status;
    }
    // Slot 2 does not count here: one of slots 0 and 1 must be filled unless a flag skipped
    // either. A Unicode session passes over slot 0 without a flag, so it fails when slot 1 is
    // searched and finds nothing.
    if (!s->slots[0].table && !s->slots[1].table && !skippedByFlag[0] && !skippedByFlag[1]) return kNoTable;
    return kOk;
}

uint32_t far_east_group(const char *locale) {
    if (locale[2] == 'j' && locale[3] == 'a') return 0x10;
    if (locale[2] == 'k' && locale[3] == 'o') return 0x11;
    // This test must precede the general Chinese one: TWzh gives 0x12, while CNzh and HKzh fall
    // through to 0x13.
    if (memcmp(locale, "TWzh", 4) == 0) return 0x12;
    if (locale[2] == 'z' && locale[3] == 'h') return 0x13;
    return 0;
}

Status open_companion(xsTXTStrSession *s) {
    const int native = vmbcs::group_csid(s->group);
    if (native < 0) return kNoNativeGroup;
    static const char kAny[4] = {'*', '*', '*', '*'};
    xsTXTStrSession *companion = nullptr;
    // The companion shares the anchor, and kNoCompanion keeps it from opening a companion in turn.
    Status status = open_session(companion, XSTXT_LOCALE_PAIR, kAny, static_cast<uint16_t>(native), 1, nullptr,
                                 s->anchor, kNoCompanion);
    if (status != kOk) return status;
    status = module_list_add(s->modules, kCompanionSession, reinterpret_cast<uintptr_t>(companion));
    // The companion belongs to this function until the list takes it, so a failed add must close
    // it here.
    if (status != kOk) close_session(companion);
    return status;
}

Status fill_session(xsTXTStrSession *s, int32_t localeKind, const void *localeArg, uint32_t flags) {
    const xsTXTTableLibrary *library = s->anchor->library;
    const TableImage &image = library->image;
    Locale locale;
    Status status = resolve_locale(image, library->idmap, localeKind, localeArg, locale);
    if (status != kOk) return status;
    memcpy(s->locale, locale.text, 4);

    if ((status = load_class_tables(s, image, locale)) != kOk) return status;
    // The masks are derived from the class tables and so must come after them; `collation` is null
    // when no such table was found.
    const uint8_t *collation = static_cast<const uint8_t *>(s->tables[cls::kCollation - kFirstSlotClass]);
    const bool class5or16 = s->tables[5 - kFirstSlotClass] || s->tables[16 - kFirstSlotClass];
    s->masks = derive_masks(collation, class5or16);

    const bool pivot = s->csid == kCsidUnicode || s->csid == kCsidVmbcs;
    // Unicode and VMBCS sessions load translation tables only when kInternalSession is set.
    if (!pivot || (flags & kInternalSession))
        if ((status = load_translation_tables(s, image, flags)) != kOk) return status;

    if (s->csid == kCsidVmbcs) {
        // The data word is a number here, not a pointer, so the kind must carry no owner bit.
        // Other locales store 0.
        if ((status = module_list_add(s->modules, kFarEastGroup, far_east_group(s->locale))) != kOk) return status;
        if (!(flags & kNoCompanion) && (status = open_companion(s)) != kOk) return status;
    }
    return kOk;
}

void set_up(xsTXTStrSession *s, uint8_t flag) {
    s->setUp = flag;
    for (xsTXTXlateSlot &slot : s->slots) slot.setUp = flag;
}

}  // namespace

Status open_session(xsTXTStrSession *&out, int32_t localeKind, const void *locale, uint16_t csid, uint8_t group,
                    const void *substitution, xsTXTAnchorBlock *anchor, uint32_t internalFlags) {
    out = nullptr;
    if (!anchor_valid(anchor)) return kArgument;
    if (csid == kCsidVmbcs && group == 0) return kArgument;
    if (!anchor->library || anchor->library->signature != kLibrarySignature) return kNullRecord;
    xsTXTStrSession *s = static_cast<xsTXTStrSession *>(calloc(1, sizeof(xsTXTStrSession)));
    if (!s) return kNoMemory;
    set_up(s, 1);
    s->anchor = anchor;
    s->csid = csid;
    s->group = group;
    s->internalFlags = internalFlags;
    // The pointer is kept, not copied, so the caller's text must outlive the session. The default
    // is a 16-bit string for Unicode and a byte string otherwise.
    s->substitution = substitution ? substitution
                                   : (csid == kCsidUnicode ? static_cast<const void *>(kUnicodeQuestion) : kQuestion);
    const Status status = fill_session(s, localeKind, locale, internalFlags);
    if (status != kOk) {
        close_session(s);
        return status;
    }
    set_up(s, 0);
    out = s;
    return kOk;
}

void close_session(xsTXTStrSession *s) {
    if (!s) return;
    set_up(s, 1);
    if (s->binding.onClose) s->binding.onClose(s, nullptr);
    // Module cleanups run before the lists are released, because releasing a list can unload
    // libraries and close the companion session.
    cleanup_modules(s, s->binding, nullptr);
    for (xsTXTXlateSlot &slot : s->slots) cleanup_modules(s, slot.binding, &slot);
    for (xsTXTXlateSlot &slot : s->slots) module_list_release(slot.modules);
    module_list_release(s->modules);
    free(s);
}

}  // namespace xs
