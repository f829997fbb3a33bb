#include "collate.h"

#include <cstring>

#include "ascii_case.h"
#include "class_lookup.h"
#include "session.h"
#include "table_library.h"
#include "tlb_format.h"
#include "unicode_text.h"
#include "vmbcs_reader.h"

namespace xs {

using namespace gw::tlb;

namespace {

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

std::size_t limit_of(int32_t length) { return length < 0 ? kNoLimit : static_cast<std::size_t>(length); }

// The word of a byte of a set without collation tables: a letter is its
// upper-case form in the top byte with the case bit, a digit counts from low
// bound A, space, apostrophe and hyphen have small words of their own, and
// any other byte is its own value in the top byte.
uint32_t fixed_byte_word(uint8_t b, const CompareMasks &k, uint32_t flags) {
    const AsciiClasses &a = ascii_classes();
    if (b < 0x80 && a.isAlpha[b])
        return (static_cast<uint32_t>(a.upper[b]) << 24) | (a.isLower[b] ? k.m[1] : k.m[2]);
    if (b < 0x80 && a.isDigit[b]) {
        uint32_t word = k.lowBoundA + (static_cast<uint32_t>(b - '0') << 24);
        if (flags & cmpflag::kDigitsAfter) word += k.boundB;
        return word;
    }
    if (b == ' ') return 0x40000;
    if (b == '\'') return 0x10000;
    if (b == '-') return 0x20000;
    return static_cast<uint32_t>(b) << 24;
}

// The word of a unit in a Unicode session without a class 4 table: the unit
// in the high half (ASCII letters as upper case, with their case bit), so
// that every mask group of the defaults, which lie in the low half, only
// ever removes case.
uint32_t plain_unicode_word(uint16_t u, const CompareMasks &k) {
    const AsciiClasses &a = ascii_classes();
    if (u < 0x80 && a.isAlpha[u])
        return (static_cast<uint32_t>(a.upper[u]) << 16) | (a.isLower[u] ? k.m[1] : k.m[2]);
    return static_cast<uint32_t>(u) << 16;
}

const uint8_t *collation_table(const xsTXTStrSession *s) {
    return static_cast<const uint8_t *>(s->tables[cls::kCollation - kFirstSlotClass]);
}

// What the words of one comparison are made of, and how they are narrowed.
struct Context {
    const TableImage *image;
    const uint8_t *table;  // class 4 body, null without one
    const CompareMasks *masks;
    uint32_t mask;
    uint32_t flags;
    bool skipSeparators;
    bool skipWidth;
    bool skipAccent;

    uint32_t direct(uint32_t code) const { return rd32(table + th::kCollationWords + 4 * code); }

    // Lookups walk a chain of range records; texts repeat their characters,
    // so the words found are kept in a small direct-mapped cache, set up on
    // the first lookup of a comparison.
    static constexpr unsigned kCacheSize = 256;
    mutable bool cacheReady = false;
    mutable uint32_t cacheCode[kCacheSize];
    mutable uint32_t cacheWord[kCacheSize];
    uint32_t looked_up(uint32_t code) const {
        if (!cacheReady) {
            memset(cacheCode, 0xFF, sizeof cacheCode);
            cacheReady = true;
        }
        const unsigned slot = (code ^ (code >> 8) ^ (code >> 16)) % kCacheSize;
        if (cacheCode[slot] != code) {
            cacheWord[slot] = lookup_word(*image, table, code);
            cacheCode[slot] = code;
        }
        return cacheWord[slot];
    }

    // The word of a character below 256 from the direct array, unless the
    // session keeps M3 and M4 and the word carries them.
    bool direct_word(uint32_t code, uint32_t &word) const {
        if (code > 0xFF || !masks->directArray) return false;
        word = direct(code);
        return masks->ignoreM3M4 || !(word & masks->c3);
    }

    uint32_t adjusted(uint32_t word) const {
        if ((flags & cmpflag::kDigitsAfter) && word >= masks->lowBoundA && word <= masks->highBoundA)
            word += masks->boundB;
        return word;
    }

    bool skipped(uint32_t code, uint32_t word) const {
        if (skipSeparators && (code == ' ' || code == '\'' || code == '-')) return true;
        if (skipWidth && (word & 0x1000)) return true;
        if (skipAccent && (word & 0x2000)) return true;
        return false;
    }
};

// Unicode text: units read without assuming alignment.
class UnicodeSide {
public:
    UnicodeSide(const void *text, std::size_t units, bool stopAtZero)
        : p_(static_cast<const uint8_t *>(text)), left_(units), stopAtZero_(stopAtZero) {}

    bool at_end() const { return left_ == 0 || (stopAtZero_ && unit(0) == 0); }

    // The next character's code (a kana and its sound mark together when
    // the table knows the pair) and word; false at the end.
    bool next(const Context &c, uint32_t &code, uint32_t &word) {
        if (at_end()) return false;
        const uint16_t u = unit(0);
        if (c.table) {
            if (!c.direct_word(u, word)) {
                unsigned used = 1;
                word = 0;
                if (left_ >= 2 && is_sound_mark(unit(1))) {
                    const uint32_t pair = (static_cast<uint32_t>(u) << 16) | unit(1);
                    word = c.looked_up(pair);
                    if (word) used = 2;
                }
                if (used == 1) word = c.looked_up(u);
                advance(used);
                code = u;
                return true;
            }
        } else {
            word = plain_unicode_word(u, *c.masks);
        }
        advance(1);
        code = u;
        return true;
    }

    uint16_t unit(std::size_t i) const { return load_unit(p_ + 2 * i); }
    void advance(std::size_t n) {
        p_ += 2 * n;
        if (left_ != kNoLimit) left_ -= n;
    }
    std::size_t left() const { return left_; }

private:
    const uint8_t *p_;
    std::size_t left_;
    bool stopAtZero_;
};

class VmbcsSide {
public:
    VmbcsSide(const VmbcsReader &reader, const void *text, std::size_t bytes, bool stopAtZero)
        : reader_(reader), p_(static_cast<const uint8_t *>(text)), left_(bytes), stopAtZero_(stopAtZero) {}

    bool at_end() const { return left_ == 0 || (stopAtZero_ && *p_ == 0); }

    bool next(const Context &c, uint32_t &code, uint32_t &word) {
        if (at_end()) return false;
        // A character of a terminated string takes at most the bytes its
        // first byte announces; one with a length never reads past it.
        const unsigned length = reader_.read(p_, left_ == kNoLimit ? 3 : left_, code);
        if (!c.direct_word(code, word)) word = c.looked_up(code);
        p_ += length;
        if (left_ != kNoLimit) left_ -= length;
        return true;
    }

private:
    const VmbcsReader &reader_;
    const uint8_t *p_;
    std::size_t left_;
    bool stopAtZero_;
};

// Byte sets without tables: one fixed word per byte.
class ByteSide {
public:
    ByteSide(const void *text, std::size_t bytes, bool stopAtZero)
        : p_(static_cast<const uint8_t *>(text)), left_(bytes), stopAtZero_(stopAtZero) {}

    bool at_end() const { return left_ == 0 || (stopAtZero_ && *p_ == 0); }

    bool next(const Context &c, uint32_t &code, uint32_t &word) {
        if (at_end()) return false;
        code = *p_++;
        if (left_ != kNoLimit) --left_;
        word = fixed_byte_word(static_cast<uint8_t>(code), *c.masks, c.flags);
        return true;
    }

private:
    const uint8_t *p_;
    std::size_t left_;
    bool stopAtZero_;
};

// The next character that is not skipped: its masked word; false at the end.
template <typename Side>
bool next_word(Side &side, const Context &c, uint32_t &masked) {
    uint32_t code = 0, word = 0;
    while (side.next(c, code, word)) {
        if (c.skipped(code, word)) continue;
        masked = c.adjusted(word) & c.mask;
        return true;
    }
    return false;
}

template <typename Side>
int16_t compare_sides(Side a, Side b, const Context &c) {
    for (;;) {
        uint32_t wa = 0, wb = 0;
        const bool ha = next_word(a, c, wa);
        const bool hb = next_word(b, c, wb);
        if (!ha || !hb) return ha == hb ? 0 : ha ? 1 : -1;
        if (wa != wb) return wa > wb ? 1 : -1;
    }
}

// The fast path for Unicode: one word per unit, equal units skipped
// without a lookup.
int16_t fast_unicode(UnicodeSide a, UnicodeSide b, const Context &c) {
    for (;;) {
        const bool ea = a.at_end(), eb = b.at_end();
        if (ea || eb) return ea == eb ? 0 : ea ? -1 : 1;
        const uint16_t ua = a.unit(0), ub = b.unit(0);
        a.advance(1);
        b.advance(1);
        if (ua == ub) continue;
        const uint32_t wa = (ua <= 0xFF ? c.direct(ua) : c.looked_up(ua)) & c.mask;
        const uint32_t wb = (ub <= 0xFF ? c.direct(ub) : c.looked_up(ub)) & c.mask;
        if (wa != wb) return wa > wb ? 1 : -1;
    }
}

int16_t fast_bytes(const uint8_t *a, std::size_t la, const uint8_t *b, std::size_t lb, const Context &c) {
    for (std::size_t i = 0;; ++i) {
        const bool ea = i == la || a[i] == 0, eb = i == lb || b[i] == 0;
        if (ea || eb) return ea == eb ? 0 : ea ? -1 : 1;
        if (a[i] == b[i]) continue;
        const uint32_t wa = c.direct(a[i]) & c.mask, wb = c.direct(b[i]) & c.mask;
        if (wa != wb) return wa > wb ? 1 : -1;
    }
}

using CollationModule = xsTXTCollationModule;

Status by_module(xsTXTStrSession *s, CollationModule routine, const void *first, const void *second,
                 int32_t firstLength, int32_t secondLength, uint32_t flags, uint32_t mask, int16_t &result) {
    const CompareMasks &k = s->masks;
    xsTXTCollationMasks copy = {};
    for (int i = 1; i <= 7; ++i) copy.m[i] = k.m[i];
    copy.lowBoundA = k.lowBoundA;
    copy.highBoundA = k.highBoundA;
    copy.boundB = k.boundB;
    copy.extra1 = k.extra1;
    copy.extra2 = k.extra2;
    copy.japaneseGroup = k.japaneseGroup;
    copy.c1 = k.c1;
    copy.c2 = k.c2;
    copy.c3 = k.c3;
    copy.call = k.call;
    copy.cextra = k.cextra;
    copy.options = (k.ignoreM3M4 ? 0x1u : 0u) | (k.directArray ? 0u : 0x2u) | (k.skipFlags ? 0x4u : 0u);
    copy.mask = mask;
    uint32_t moduleFlags = flags | cmpflag::kNoModule;
    int16_t answer = 0;
    const Status status = routine(s, first, second, &copy, firstLength, secondLength, &answer, xsTXTnEqual,
                                  &moduleFlags, 0, 0, 0);
    result = answer;
    return status;
}

}  // namespace

uint32_t narrowed_mask(const CompareMasks &k, const char locale[4], uint32_t flags) {
    uint32_t mask = (flags & cmpflag::kNoExtra) ? ~k.cextra : 0xFFFFFFFFu;
    if ((flags & cmpflag::kJapanese) && memcmp(locale, "JPja", 4) == 0) mask &= ~k.japaneseGroup;
    if (flags & cmpflag::kIgnoreCase) mask &= ~k.c1;
    if (flags & cmpflag::kIgnoreAccents) mask &= ~k.c2;
    if (flags & cmpflag::kKeepCombined) mask &= k.call;
    if (k.ignoreM3M4) mask &= ~k.c3;
    return mask;
}

Status collate(xsTXTStrSession *s, const void *first, const void *second, int32_t firstLength,
               int32_t secondLength, uint32_t flags, int16_t &result) {
    result = 0;
    if (firstLength == 0 && secondLength == 0) return kOk;
    const CompareMasks &k = s->masks;
    const uint32_t mask = narrowed_mask(k, s->locale, flags);

    const int kind = kind_index(cls::kCollation);
    // The binding keeps every kind's main routine under one pointer type; a
    // kind 4 routine has the collation signature.
    const auto routine = reinterpret_cast<CollationModule>(reinterpret_cast<void (*)()>(s->binding.kinds[kind].main));
    if (routine && !(flags & cmpflag::kNoModule))
        return by_module(s, routine, first, second, firstLength, secondLength, flags, mask, result);

    Context c;
    c.image = &s->anchor->library->image;
    c.table = collation_table(s);
    c.masks = &k;
    c.mask = mask;
    c.flags = flags;
    c.skipSeparators = flags & cmpflag::kSkipSeparators;
    c.skipWidth = k.skipFlags && (flags & cmpflag::kSkipWidth);
    c.skipAccent = k.skipFlags && (flags & cmpflag::kSkipAccent);

    const uint32_t slowFlags = cmpflag::kDigitsAfter | cmpflag::kIgnoreTerminator | cmpflag::kSkipSeparators |
                               cmpflag::kSkipWidth | cmpflag::kSkipAccent;
    const bool fast = c.table && k.directArray && k.ignoreM3M4 && !(flags & slowFlags);

    std::size_t la = limit_of(firstLength), lb = limit_of(secondLength);
    // A zero unit is read as text only where a length bounds the string.
    const bool zeroEndsA = !(flags & cmpflag::kIgnoreTerminator) || la == kNoLimit;
    const bool zeroEndsB = !(flags & cmpflag::kIgnoreTerminator) || lb == kNoLimit;

    if (s->csid == kCsidUnicode) {
        if (flags & cmpflag::kLengthsInBytes) {
            if (la != kNoLimit) la /= 2;
            if (lb != kNoLimit) lb /= 2;
        }
        const UnicodeSide a(first, la, zeroEndsA), b(second, lb, zeroEndsB);
        result = fast ? fast_unicode(a, b, c) : compare_sides(a, b, c);
        return kOk;
    }
    if (s->csid == kCsidVmbcs && c.table) {
        const VmbcsReader reader(s);
        result = compare_sides(VmbcsSide(reader, first, la, zeroEndsA), VmbcsSide(reader, second, lb, zeroEndsB), c);
        return kOk;
    }
    if (fast) {
        result = fast_bytes(static_cast<const uint8_t *>(first), la, static_cast<const uint8_t *>(second), lb, c);
        return kOk;
    }
    // Other sets, and a VMBCS session without a class 4 table: fixed words.
    c.table = nullptr;
    result = compare_sides(ByteSide(first, la, zeroEndsA), ByteSide(second, lb, zeroEndsB), c);
    return kOk;
}

}  // namespace xs
