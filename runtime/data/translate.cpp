// Text translation.  The character services are not bound yet: the
// functions below are the stand-ins described in translate.h, each exact
// where no character set tables are needed.
#include "data/translate.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/codes.h"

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

// Whether a character code means the same character in the set and in
// ASCII, so that it translates without tables.  In VMBCS the other control
// bytes are group bytes that start a character of another set; zero ends
// the text in every set.
bool plain_in(uint32_t csid, uint32_t code) {
    if (csid == GWSTREAMFMT_VMBCS)
        return code == 0 || code == 0x09 || code == 0x0A || code == 0x0D ||
               (code >= 0x20 && code < 0x80);
    return code < 0x80;
}

// The character sets whose 7-bit text the stand-in translates: ASCII (and
// so the native set while it resolves to ASCII), VMBCS and UCS-2.
bool known_set(uint32_t csid) {
    return csid == kAsciiFormat || csid == GWSTREAMFMT_VMBCS || csid == GWSTREAMFMT_UNICODE;
}

// How text goes from one set to the other: bytes unchanged, each byte to
// the UCS-2 code unit of the same value, or each code unit back to a byte.
enum class Route { Copy, Widen, Narrow };

// Checks that every character of the source is plain in both sets and
// gives the route and the output length in bytes: 12327 when a character
// (or the pair of sets) needs tables, 12305 for UCS-2 of odd length.
GWSTATUS plan_route(const char *source, uint32_t length, uint32_t from, uint32_t to,
                    Route *route, uint32_t *total) {
    if (from == to) {
        *route = Route::Copy;
        *total = length;
        return GW_OK;
    }
    if (!known_set(from) || !known_set(to)) return GWE_NO_TABLES;
    const bool wide = from == GWSTREAMFMT_UNICODE;
    if (wide && length % 2) return GWE_TRANSLATION;
    const uint32_t count = wide ? length / 2 : length;
    const auto *bytes = reinterpret_cast<const unsigned char *>(source);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = wide ? unit_at(source, i) : bytes[i];
        if (!plain_in(from, code) || !plain_in(to, code)) return GWE_NO_TABLES;
    }
    if (wide) {
        *route = Route::Narrow;
        *total = count;
    } else if (to == GWSTREAMFMT_UNICODE) {
        if (length > UINT32_MAX / 2) return GWE_MEMORY;
        *route = Route::Widen;
        *total = 2 * length;
    } else {
        *route = Route::Copy;
        *total = length;
    }
    return GW_OK;
}

// Writes the first `n` output bytes of a planned route (n even for Widen).
void write_route(Route route, const char *source, char *out, uint32_t n) {
    switch (route) {
    case Route::Copy:
        std::memcpy(out, source, n);
        break;
    case Route::Widen:
        for (uint32_t i = 0; i < n / 2; ++i)
            set_unit(out, i, static_cast<unsigned char>(source[i]));
        break;
    case Route::Narrow:
        for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<char>(unit_at(source, i));
        break;
    }
}

}  // namespace

namespace {

std::atomic<bool> g_translationStarted{false};
std::atomic<int> g_translationLevel{2};

}  // namespace

GWSTATUS translation_start() {
    g_translationLevel.store(2, std::memory_order_relaxed);
    g_translationStarted.store(true, std::memory_order_release);
    return GW_OK;
}

void translation_stop() {
    g_translationStarted.store(false, std::memory_order_release);
    g_translationLevel.store(2, std::memory_order_relaxed);
}

int translation_level() { return g_translationLevel.load(std::memory_order_relaxed); }

void translation_set_level(int level) {
    if (g_translationStarted.load(std::memory_order_acquire) && level >= 0 && level <= 2)
        g_translationLevel.store(level, std::memory_order_relaxed);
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
    Route route;
    uint32_t total = 0;
    GWSTATUS rc = plan_route(source, length, native_or_self(sourceFormat),
                             native_or_self(targetFormat), &route, &total);
    if (rc != GW_OK) return rc;
    if (buffer) {
        uint32_t n = total < capacity ? total : capacity;
        if (route == Route::Widen) n &= ~1u;  // whole code units only
        write_route(route, source, buffer, n);
        *produced = n;
        return n < total ? GWE_OVERFLOW : GW_OK;
    }
    if (!allocated) return GWE_TRANSLATION;
    char *out = static_cast<char *>(std::malloc(total ? total : 1));
    if (!out) return GWE_MEMORY;
    write_route(route, source, out, total);
    *allocated = out;
    *produced = total;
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
    if (!source || source->length == 0 || !source->buffer) return GW_OK;
    if (source->format != GWSTREAMFMT_UNICODE) {
        // 8-bit text: the stand-in's translation of plain characters is the
        // identity, and the other bytes pass unchanged so that a message
        // never fails on them.
        out.append(source->buffer, source->length);
        return GW_OK;
    }
    char *text = nullptr;
    uint32_t produced = 0;
    const GWSTATUS rc = text_translate(source->buffer, source->length, GWSTREAMFMT_UNICODE,
                                       GWSTREAMFMT_VMBCS, nullptr, 0, &produced, &text);
    if (rc == GW_OK) {
        const std::unique_ptr<char, void (*)(char *)> owned(text, text_release);
        out.append(text, produced);
        return GW_OK;
    }
    if (rc == GWE_MEMORY) return rc;
    // Characters the stand-in cannot translate are shown as '?'.
    for (uint32_t i = 0; i < source->length / 2; ++i) {
        const uint16_t unit = unit_at(source->buffer, i);
        out += plain_in(GWSTREAMFMT_VMBCS, unit) ? static_cast<char>(unit) : '?';
    }
    return GW_OK;
}

GWSTATUS text_append_vmbcs_forced(uint32_t, std::string_view text, std::string &out) {
    out.append(text);  // catalog texts pass unchanged, whatever their bytes
    return GW_OK;
}

}  // namespace gw
