// Text translation.  The character services are not bound yet: the
// functions below are the stand-ins described in translate.h, each exact
// where no character set knowledge is needed.
#include "data/translate.h"

#include <cstdlib>
#include <cstring>

#include "core/codes.h"
#include "core/global.h"

namespace gw {
namespace {

// ASCII: what the native set is taken to be while no platform set has been
// resolved through the character services.
constexpr uint32_t kAsciiFormat = 31;

uint32_t native_or_self(uint32_t format) {
    return format == GWSTREAMFMT_NATIVE ? native_format() : format;
}

uint16_t unit_at(const char *text, uint32_t index) {
    const auto *p = reinterpret_cast<const unsigned char *>(text) + 2 * size_t(index);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void set_unit(char *text, uint32_t index, uint16_t unit) {
    text[2 * size_t(index)] = static_cast<char>(unit & 0xFF);
    text[2 * size_t(index) + 1] = static_cast<char>(unit >> 8);
}

uint16_t fold_ascii(uint16_t unit) {
    return (unit >= 'A' && unit <= 'Z') ? static_cast<uint16_t>(unit + ('a' - 'A')) : unit;
}

// Units of a UCS-2 text up to its first zero unit.
uint32_t terminated_units(const char *text, uint32_t bytes) {
    uint32_t n = 0;
    while (n < bytes / 2 && unit_at(text, n) != 0) ++n;
    return n;
}

}  // namespace

int translation_level() {
    const GlobalState *s = state();
    return s ? s->translationLevel.load(std::memory_order_relaxed) : 2;
}

void translation_set_level(int level) {
    GlobalState *s = state();
    if (s && level >= 0 && level <= 2) s->translationLevel.store(level, std::memory_order_relaxed);
}

uint32_t native_format() { return kAsciiFormat; }

uint32_t text_measure(uint32_t format, const void *data) {
    if (!data || format == 0) return 0;
    if (native_or_self(format) == GWSTREAMFMT_UNICODE) {
        const auto *p = static_cast<const unsigned char *>(data);
        uint32_t n = 0;
        while (p[n] || p[n + 1]) n += 2;
        return n;
    }
    return static_cast<uint32_t>(std::strlen(static_cast<const char *>(data)));
}

GWSTATUS text_translate(const char *source, uint32_t length, uint32_t sourceFormat,
                        uint32_t targetFormat, char *buffer, uint32_t capacity,
                        uint32_t *produced, char **allocated) {
    *produced = 0;
    if (allocated) *allocated = nullptr;
    // Without tables only the identity translation is known.
    if (native_or_self(sourceFormat) != native_or_self(targetFormat)) return GWE_NO_TABLES;
    if (buffer) {
        const uint32_t n = length < capacity ? length : capacity;
        std::memcpy(buffer, source, n);
        *produced = n;
        return n < length ? GWE_OVERFLOW : GW_OK;
    }
    if (!allocated) return GWE_TRANSLATION;
    char *out = static_cast<char *>(std::malloc(length ? length : 1));
    if (!out) return GWE_MEMORY;
    std::memcpy(out, source, length);
    *allocated = out;
    *produced = length;
    return GW_OK;
}

void text_release(char *allocated) { std::free(allocated); }

GWSTATUS text_compare_ucs2(const char *a, uint32_t aBytes, const char *b, uint32_t bBytes,
                           int option, int *result) {
    const uint32_t an = terminated_units(a, aBytes);
    const uint32_t bn = terminated_units(b, bBytes);
    for (uint32_t i = 0; i < an && i < bn; ++i) {
        uint16_t x = unit_at(a, i), y = unit_at(b, i);
        if (option == 1) {
            x = fold_ascii(x);
            y = fold_ascii(y);
        }
        if (x != y) {
            *result = x < y ? -1 : 1;
            return GW_OK;
        }
    }
    *result = an < bn ? -1 : (an > bn ? 1 : 0);
    return GW_OK;
}

GWSTATUS text_case_ucs2(char *text, uint32_t bytes, int option) {
    if (option != GWCASE_UPPER && option != GWCASE_LOWER) return GWE_TRANSLATION;
    const uint16_t from = option == GWCASE_UPPER ? 'a' : 'A';
    const int shift = option == GWCASE_UPPER ? 'A' - 'a' : 'a' - 'A';
    for (uint32_t i = 0; i < bytes / 2; ++i) {
        const uint16_t unit = unit_at(text, i);
        if (unit >= from && unit < from + 26) set_unit(text, i, static_cast<uint16_t>(unit + shift));
    }
    return GW_OK;
}

GWSTATUS text_append_vmbcs(const GWSTREAM *source, std::string &out) {
    if (!source || source->length == 0 || !source->buffer) return 0;
    out.append(source->buffer, source->length);
    return 0;
}

GWSTATUS text_append_vmbcs_forced(uint32_t, std::string_view text, std::string &out) {
    out.append(text);
    return 0;
}

}  // namespace gw
