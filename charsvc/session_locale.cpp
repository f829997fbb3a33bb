/*
 * Turns the kind and argument a session was opened with into a four-character locale, country in
 * the first two characters and language in the last two. A language identifier goes through the
 * langid table and a ready pair is copied; a tag or platform name is looked up in the name tables
 * of the identifier map. Names that cannot be mapped leave wildcards instead of failing, so a null
 * argument is the one error returned.
 */
#include "session_locale.h"

#include <cstring>
#include <string>

#include "id_maps.h"
#include "langid_table.h"

namespace xs {

using namespace gw::tlb;

namespace {

constexpr std::size_t kMaxPlatformName = 255;

// Reading stops at the first zero byte, so a value shorter than four characters is rejected
// without reading past its end and the locale keeps what it had.
bool locale_from(const uint8_t *value, Locale &locale) {
    for (int i = 0; i < 4; ++i)
        if (value[i] == 0) return false;
    memcpy(locale.text, value, 4);
    return true;
}

void tag_locale(const TableImage &image, const uint8_t *idmapBody, const char *tag, Locale &locale) {
    locale = kAnyLocale;
    const uint8_t *value = nullptr;
    if (lookup_name(image, idmapBody, idmap::kLanguageToLocale, tag, value) == kOk && locale_from(value, locale))
        return;
    // A tag such as "eng" is retried as "en"; a tag of two characters or fewer has already had
    // that lookup.
    if (strlen(tag) > 2) {
        const char two[3] = {tag[0], tag[1], 0};
        if (lookup_name(image, idmapBody, idmap::kLanguageToLocale, two, value) == kOk)
            locale_from(value, locale);
    }
}

// One half of the locale from a platform-name table: the value's first two
// characters, or the wildcard.
void platform_half(const TableImage &image, const uint8_t *idmapBody, unsigned slot, const std::string &name,
                   char *half) {
    const uint8_t *value = nullptr;
    if (lookup_name(image, idmapBody, slot, name.c_str(), value) == kOk && value[0] && value[1]) {
        half[0] = static_cast<char>(value[0]);
        half[1] = static_cast<char>(value[1]);
    } else {
        half[0] = half[1] = '*';
    }
}

}  // namespace

Status resolve_locale(const TableImage &image, const uint8_t *idmapBody, int32_t kind, const void *argument,
                      Locale &locale) {
    locale = kAnyLocale;
    // The argument carries the number itself here, so this case must precede the null check:
    // identifier 0 arrives as a null pointer.
    if (kind == XSTXT_LOCALE_LANGID) {
        memcpy(locale.text, langid_locale(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument))), 4);
        return kOk;
    }
    if (!argument) return kArgument;
    if (kind == XSTXT_LOCALE_PAIR) {
        memcpy(locale.text, argument, 4);
        return kOk;
    }
    if (kind == XSTXT_LOCALE_TAG) {
        tag_locale(image, idmapBody, static_cast<const char *>(argument), locale);
        return kOk;
    }
    const char *name = static_cast<const char *>(argument);
    std::string lowered(name, strnlen(name, kMaxPlatformName));
    for (char &c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    platform_half(image, idmapBody, idmap::kPlatformCountryToIso, lowered, locale.text);
    platform_half(image, idmapBody, idmap::kPlatformLanguageToIso, lowered, locale.text + 2);
    return kOk;
}

}  // namespace xs
