/*
 * Finds catalog entries in a loaded image, either by table class and locale or, for translations,
 * by a pair of character sets. The lists come from catalog_list, and the first entry that fits
 * wins, so order in the file decides between several candidates. An entry without its signature
 * that is met before a match ends the search as corrupt. Translations involving a pivot character
 * set use the sort keys, by halving when load_image found the list ordered; the others are scanned
 * from the start.
 */
#include "table_search.h"

namespace xs {

using namespace gw::tlb;

namespace {

// A half matches when it is equal or either side is the wildcard "**".
bool half_matches(const uint8_t *slot, const char *half) {
    const bool wildcard = (slot[0] == '*' && slot[1] == '*') || (half[0] == '*' && half[1] == '*');
    return wildcard || (slot[0] == static_cast<uint8_t>(half[0]) && slot[1] == static_cast<uint8_t>(half[1]));
}

bool signed_entry(const uint8_t *entry) { return is_signature(rd16(entry + th::kSignature)); }

// The order of the pair does not matter: a request for 5 and 9 fits an entry holding 9 and 5.
// kCsidAny is a wildcard only on the requested side.
bool pair_matches(const uint8_t *entry, uint16_t a, uint16_t b) {
    const uint16_t first = rd16(entry + th::kCsid);
    const uint16_t second = rd16(entry + th::kSecondCsid);
    auto same = [](uint16_t want, uint16_t have) { return want == kCsidAny || want == have; };
    return (same(a, first) && same(b, second)) || (same(a, second) && same(b, first));
}

Status scan_translation(const CatalogList &list, uint16_t csid, uint16_t partner, const uint8_t *&entry) {
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint8_t *candidate = list.entry(i);
        if (!signed_entry(candidate)) return kCorruptTable;
        // Entries of another class are passed over, not treated as corruption.
        if (rd16(candidate + th::kClass) != cls::kTranslation) continue;
        if (pair_matches(candidate, csid, partner)) {
            entry = candidate;
            return kOk;
        }
    }
    return kNoTable;
}

}  // namespace

bool entry_matches_locale(const uint8_t *entry, const Locale &locale) {
    for (std::size_t i = 0; i < th::kLocaleSlots; ++i) {
        const uint8_t *country = entry + th::kCountries + i * th::kLocaleSlotSize;
        const uint8_t *language = entry + th::kLanguages + i * th::kLocaleSlotSize;
        // Country and language slots are paired by index and the first empty one ends the list. An
        // entry with US/EN and CA/FR fits "CAFR" but not "USFR".
        if (country[0] == 0 || language[0] == 0) break;
        if (half_matches(country, locale.text) && half_matches(language, locale.text + 2)) return true;
    }
    return false;
}

Status find_table(const TableImage &image, unsigned row, unsigned tableClass, const Locale &locale,
                  const uint8_t *&entry) {
    entry = nullptr;
    const CatalogList list = catalog_list(image, row, tableClass);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint8_t *candidate = list.entry(i);
        if (!signed_entry(candidate)) return kCorruptTable;
        if (entry_matches_locale(candidate, locale)) {
            entry = candidate;
            return kOk;
        }
    }
    return kNoTable;
}

Status find_table_any_row(const TableImage &image, unsigned tableClass, const Locale &locale,
                          const uint8_t *&entry) {
    for (unsigned row = 0; row < kRowCount; ++row) {
        const Status status = find_table(image, row, tableClass, locale, entry);
        // Only a plain miss moves on to the next row; a corrupt list stops the search even if a
        // later row could match.
        if (status != kNoTable) return status;
    }
    return kNoTable;
}

Status find_translation(const TableImage &image, uint16_t csid, uint16_t partner, const uint8_t *&entry) {
    entry = nullptr;
    unsigned row = kRowOther;
    uint16_t key = 0;
    // Unicode is tested first, so a translation between Unicode and VMBCS is sought in the Unicode
    // row under the VMBCS key.
    if (csid == kCsidUnicode || partner == kCsidUnicode) {
        row = kRowUnicode;
        key = csid == kCsidUnicode ? partner : csid;
    } else if (csid == kCsidVmbcs || partner == kCsidVmbcs) {
        row = kRowVmbcs;
        key = csid == kCsidVmbcs ? partner : csid;
    }
    const CatalogList list = catalog_list(image, row, cls::kTranslation);
    if (row == kRowOther) return scan_translation(list, csid, partner, entry);

    // The pivot rows are keyed by the character set that is not the pivot.
    uint32_t low = 0;
    // Finds the first entry whose key is not below the wanted one: for keys 3, 5, 5, 9 and key 5,
    // low ends at 1. Without an index low stays 0 and the loop below covers the whole list.
    if (image.translationsIndexed[row]) {
        uint32_t high = list.count;
        while (low < high) {
            // Adding half the distance avoids the overflow that low + high could cause.
            const uint32_t middle = low + (high - low) / 2;
            if (rd16(list.entry(middle) + th::kSortKey) < key) low = middle + 1;
            else high = middle;
        }
    }
    for (; low < list.count; ++low) {
        const uint8_t *candidate = list.entry(low);
        if (!signed_entry(candidate)) return kCorruptTable;
        const uint16_t have = rd16(candidate + th::kSortKey);
        if (have != key) {
            // In an ordered list a larger key means the run of equal keys is over; in an unordered
            // one the match may still follow.
            if (image.translationsIndexed[row] && have > key) break;
            continue;
        }
        // Several entries can share a sort key, so class and both character sets are compared
        // before one is accepted.
        if (rd16(candidate + th::kClass) == cls::kTranslation && pair_matches(candidate, csid, partner)) {
            entry = candidate;
            return kOk;
        }
    }
    return kNoTable;
}

}  // namespace xs
