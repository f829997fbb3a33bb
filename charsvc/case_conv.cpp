#include "case_conv.h"

#include <cstring>
#include <vector>

#include "ascii_case.h"
#include "char_code.h"
#include "class_lookup.h"
#include "session.h"
#include "table_library.h"
#include "tlb_format.h"
#include "unicode_text.h"
#include "vmbcs_reader.h"

namespace xs {

using namespace gw::tlb;

namespace {

enum class Step { kCopy, kUpper, kLower, kHalfWidth, kFullWidth, kStripAccents };

// The conversions the flags ask for, in the order they run: width, case,
// accents; half width wins over full width and upper case over lower case.
unsigned steps_of(uint32_t flags, Step steps[3]) {
    unsigned n = 0;
    if (flags & convflag::kHalfWidth) steps[n++] = Step::kHalfWidth;
    else if (flags & convflag::kFullWidth) steps[n++] = Step::kFullWidth;
    if (flags & convflag::kUpper) steps[n++] = Step::kUpper;
    else if (flags & convflag::kLower) steps[n++] = Step::kLower;
    if (flags & convflag::kStripAccents) steps[n++] = Step::kStripAccents;
    return n;
}

unsigned class_of(Step step) {
    switch (step) {
        case Step::kUpper: return cls::kUpperCase;
        case Step::kLower: return cls::kLowerCase;
        case Step::kHalfWidth: return cls::kHalfWidth;
        case Step::kFullWidth: return cls::kFullWidth;
        case Step::kStripAccents: return cls::kAccentStrip;
        case Step::kCopy: break;
    }
    return 0;
}

const uint8_t *map_table(const xsTXTStrSession *s, Step step) {
    const unsigned c = class_of(step);
    return c ? static_cast<const uint8_t *>(s->tables[c - kFirstSlotClass]) : nullptr;
}

// ASCII letters change case by the C locale's functions; width and accent
// maps have their say on ASCII too.
bool ascii_case(Step step, uint8_t b, uint8_t &out) {
    if (step == Step::kUpper) out = ascii_classes().upper[b];
    else if (step == Step::kLower) out = ascii_classes().lower[b];
    else return false;
    return true;
}

// The output of one step: writes what fits, counts all it would need.
class Output {
public:
    Output(uint8_t *at, std::size_t room) : at_(at), room_(room) {}
    bool put(const uint8_t *bytes, std::size_t n) {
        needed_ += n;
        if (full_ || n > room_ - written_) {
            full_ = true;
            return false;
        }
        memcpy(at_ + written_, bytes, n);
        written_ += n;
        return true;
    }
    std::size_t written() const { return written_; }
    std::size_t needed() const { return needed_; }
    bool full() const { return full_; }

private:
    uint8_t *at_;
    std::size_t room_;
    std::size_t written_ = 0;
    std::size_t needed_ = 0;
    bool full_ = false;
};

// One step's source: its bytes and where it ends.
struct Source {
    const uint8_t *p;
    std::size_t bytes;  // kUnbounded: up to the terminator
    bool zeroEnds;
};

// ---------------------------------------------------------------------------
// Unicode

// The maps found for single units, kept while one step runs: lookups walk
// a chain of range records, and texts repeat their characters.
class UnitCache {
public:
    UnitCache(const TableImage &image, const uint8_t *table) : image_(image), table_(table) {
        memset(code_, 0xFF, sizeof code_);
    }
    unsigned get(uint16_t u, uint16_t out[2]) {
        const unsigned slot = (u ^ (u >> 8)) % kSize;
        if (code_[slot] != u) {
            count_[slot] = static_cast<uint8_t>(lookup_units(image_, table_, u, units_[slot]));
            code_[slot] = u;
        }
        out[0] = units_[slot][0];
        out[1] = units_[slot][1];
        return count_[slot];
    }

private:
    static constexpr unsigned kSize = 256;
    const TableImage &image_;
    const uint8_t *table_;
    uint32_t code_[kSize];
    uint16_t units_[kSize][2] = {};
    uint8_t count_[kSize] = {};
};

void unicode_step(const xsTXTStrSession *s, Step step, const Source &src, Output &out, std::size_t &consumed) {
    const TableImage &image = s->anchor->library->image;
    const uint8_t *table = map_table(s, step);
    UnitCache cache(image, table);
    const std::size_t units = src.bytes == kUnbounded ? kUnbounded : src.bytes / 2;
    for (std::size_t i = 0; i < units;) {
        const uint16_t u = load_unit(src.p + 2 * i);
        if (u == 0 && src.zeroEnds) break;
        uint16_t mapped[2] = {u, 0};
        unsigned count = 1, used = 1;
        uint8_t ascii = 0;
        if (u < 0x80 && ascii_case(step, static_cast<uint8_t>(u), ascii)) {
            mapped[0] = ascii;
        } else if (table && !(u < 0x80 && (step == Step::kStripAccents || step == Step::kHalfWidth))) {
            unsigned found = 0;
            const bool more = units == kUnbounded || i + 1 < units;
            if (more) {
                const uint16_t next = load_unit(src.p + 2 * (i + 1));
                if (is_sound_mark(next)) {
                    found = lookup_units(image, table, (static_cast<uint32_t>(u) << 16) | next, mapped);
                    if (found) used = 2;
                }
            }
            if (!found) found = cache.get(u, mapped);
            if (found) count = found;
            else mapped[0] = u;
        }
        uint8_t bytes[4];
        for (unsigned k = 0; k < count; ++k) store_unit(bytes + 2 * k, mapped[k]);
        if (out.put(bytes, 2 * count) ) consumed += 2 * used;
        i += used;
    }
}

// ---------------------------------------------------------------------------
// VMBCS: every conversion in one pass, character by character.

// A VMBCS character as written with its group byte.
struct Grouped {
    uint8_t b[3];
    uint8_t n;
    uint32_t code() const {
        uint32_t c = 0;
        for (unsigned i = 0; i < n; ++i) c = (c << 8) | b[i];
        return n == 2 || n == 3 ? c : b[0];
    }
};

// Splits the bytes a VMBCS map gives into characters.
unsigned split(const uint8_t *bytes, unsigned count, Grouped *out, unsigned room) {
    unsigned chars = 0;
    for (unsigned i = 0; i < count && chars < room;) {
        const uint8_t b = bytes[i];
        const unsigned n = vmbcs::is_double_group(b) ? 3 : vmbcs::is_single_group(b) ? 2 : 1;
        if (i + n > count) break;
        Grouped &g = out[chars++];
        g.n = static_cast<uint8_t>(n);
        memcpy(g.b, bytes + i, n);
        i += n;
    }
    return chars;
}

// Applies one step to each character of `chars`; false when nothing changed.
bool vmbcs_map(const TableImage &image, const uint8_t *table, Step step, Grouped *chars, unsigned &count) {
    Grouped result[9];
    unsigned n = 0;
    bool changed = false;
    for (unsigned i = 0; i < count; ++i) {
        const Grouped &g = chars[i];
        uint8_t ascii = 0;
        if (g.n == 1 && g.b[0] < 0x80 && ascii_case(step, g.b[0], ascii)) {
            changed |= ascii != g.b[0];
            result[n++] = Grouped{{ascii, 0, 0}, 1};
            continue;
        }
        uint8_t bytes[9];
        const unsigned got = table ? lookup_vmbcs(image, table, g.code(), bytes) : 0;
        const unsigned made = got ? split(bytes, got, result + n, 9 - n) : 0;
        if (made == 0) {
            if (n < 9) result[n++] = g;
            continue;
        }
        changed |= made != 1 || result[n].n != g.n || memcmp(result[n].b, g.b, g.n) != 0;
        n += made;
    }
    if (!changed) return false;
    memcpy(chars, result, n * sizeof(Grouped));
    count = n;
    return true;
}

// Writes a character in the session's own form: a character of the
// session's optimization group without its group byte when it reads back
// the same that way (a single-byte group's byte of 0x80 or above, a
// double-byte group's pair whose first byte the session reads as a lead).
bool put_vmbcs(const VmbcsReader &reader, const Grouped &g, Output &out) {
    if (g.n >= 2 && g.b[0] == reader.group() && g.b[1] >= 0x80) {
        if (g.n == 2) return out.put(g.b + 1, 1);
        uint32_t code = 0;
        if (reader.read(g.b + 1, 2, code) == 2) return out.put(g.b + 1, 2);
    }
    return out.put(g.b, g.n);
}

void vmbcs_pass(const xsTXTStrSession *s, const Step *steps, unsigned stepCount, const Source &src, Output &out,
                std::size_t &consumed) {
    const TableImage &image = s->anchor->library->image;
    const VmbcsReader reader(s);
    const uint8_t *tables[3];
    for (unsigned k = 0; k < stepCount; ++k) tables[k] = map_table(s, steps[k]);
    for (std::size_t i = 0; src.bytes == kUnbounded || i < src.bytes;) {
        const uint8_t *p = src.p + i;
        if (*p == 0 && src.zeroEnds) break;
        const std::size_t available = src.bytes == kUnbounded ? 3 : src.bytes - i;
        uint32_t code = 0;
        const unsigned length = reader.read(p, available, code);
        Grouped chars[9];
        unsigned count = 1;
        // The character with its group byte: the code's bytes.
        const bool hasGroup = length > 1 || *p >= 0x80;
        if (!hasGroup) {
            chars[0] = Grouped{{*p, 0, 0}, 1};
        } else if (code > 0xFFFF) {
            chars[0] = Grouped{{uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)}, 3};
        } else {
            chars[0] = Grouped{{uint8_t(code >> 8), uint8_t(code), 0}, 2};
        }
        bool changed = false;
        for (unsigned k = 0; k < stepCount; ++k) changed |= vmbcs_map(image, tables[k], steps[k], chars, count);
        bool fitted = true;
        if (!changed) {
            fitted = out.put(p, length);
        } else {
            for (unsigned c = 0; c < count; ++c) fitted = put_vmbcs(reader, chars[c], out) && fitted;
        }
        if (fitted && !out.full()) consumed += length;
        i += length;
    }
}

// ---------------------------------------------------------------------------
// Other character sets: ASCII letters only, never a trail byte.

// Length of the character at `p` of a set other than the pivots, as far as
// case conversion needs it: multi-byte characters are stepped over whole.
unsigned byte_char_length(const xsTXTStrSession *s, const uint8_t *p, std::size_t available) {
    const uint8_t b = p[0];
    if (b < 0x80 && s->csid != 3300 && s->csid != 3302) return 1;
    unsigned n = 1;
    if (const uint8_t group = lead_group_of_csid(s->csid)) n = builtin_lead_byte(group, b) ? 2 : 1;
    switch (s->csid) {
        case 3300: n = 2; break;
        case 3301: n = b > 0xA0 || b == 0x8E ? 2 : 1; break;
        case 3302:
            n = 2;
            if (available >= 2) {
                const unsigned pair = (static_cast<unsigned>(b) << 8) | p[1];
                if ((pair >= 0x8EA2 && pair <= 0x8EB0) || pair == 0x8FA1) n = 4;
            }
            break;
        default: {
            const uint8_t *table = s->slots[0].table ? s->slots[0].table : s->slots[1].table;
            if (table && (table[th::kNoAsciiCopy] & th::kFlagTwoByteFrom40)) n = 2;
            break;
        }
    }
    return n < available ? n : static_cast<unsigned>(available);
}

void byte_step(const xsTXTStrSession *s, Step step, const Source &src, Output &out, std::size_t &consumed) {
    for (std::size_t i = 0; src.bytes == kUnbounded || i < src.bytes;) {
        const uint8_t *p = src.p + i;
        if (*p == 0 && src.zeroEnds) break;
        const std::size_t available = src.bytes == kUnbounded ? 4 : src.bytes - i;
        unsigned length = 1;
        uint8_t mapped = *p;
        if (*p < 0x80 && s->csid != 3300 && s->csid != 3302) ascii_case(step, *p, mapped);
        else length = byte_char_length(s, p, available);
        // A multi-byte character of a terminated string ends at a zero byte.
        if (src.bytes == kUnbounded)
            for (unsigned k = 1; k < length; ++k)
                if (p[k] == 0) length = k;
        const bool fitted = length == 1 ? out.put(&mapped, 1) : out.put(p, length);
        if (fitted) consumed += length;
        i += length;
    }
}

void run_step(const xsTXTStrSession *s, const Step *steps, unsigned stepCount, const Source &src, Output &out,
              std::size_t &consumed) {
    if (s->csid == kCsidVmbcs) vmbcs_pass(s, steps, stepCount, src, out, consumed);
    else if (s->csid == kCsidUnicode) unicode_step(s, steps[0], src, out, consumed);
    else byte_step(s, steps[0], src, out, consumed);
}

// Bytes of `src` up to its end, for a copy of a source the output overlaps.
// VMBCS text ends at a zero byte where a character starts: the bytes after
// a group byte belong to its character whatever their value.
std::size_t extent(const xsTXTStrSession *s, const Source &src, std::size_t unit) {
    if (src.bytes != kUnbounded && !src.zeroEnds) return src.bytes;
    const bool vmbcs = s->csid == kCsidVmbcs;
    const VmbcsReader reader(s);
    std::size_t n = 0;
    for (;;) {
        if (src.bytes != kUnbounded && n + unit > src.bytes) return src.bytes;
        bool zero = true;
        for (std::size_t k = 0; k < unit; ++k) zero = zero && src.p[n + k] == 0;
        if (zero) return n;
        if (!vmbcs) {
            n += unit;
            continue;
        }
        uint32_t code = 0;
        n += reader.read(src.p + n, src.bytes == kUnbounded ? 3 : src.bytes - n, code);
    }
}

bool overlaps(const uint8_t *a, std::size_t na, const uint8_t *b, std::size_t nb) {
    return a < b + nb && b < a + na;
}

}  // namespace

void convert_text(const xsTXTStrSession *s, uint8_t *output, std::size_t outputSize, const uint8_t *source,
                  std::size_t length, uint32_t flags, ConvReport &report) {
    report = ConvReport();
    const bool unicode = s->csid == kCsidUnicode;
    const std::size_t unit = unicode ? 2 : 1;
    const std::size_t terminator = (flags & convflag::kNoTerminator) ? 0 : unit;

    Step steps[3];
    unsigned stepCount = steps_of(flags, steps);
    if (stepCount == 0) steps[stepCount++] = Step::kCopy;
    // The VMBCS converter applies every conversion in one pass.
    const unsigned passes = s->csid == kCsidVmbcs ? 1 : stepCount;

    Source src;
    src.p = source;
    src.bytes = length;
    if (length != kUnbounded && unicode && !(flags & convflag::kLengthInBytes)) src.bytes = 2 * length;
    src.zeroEnds = length == kUnbounded || !(flags & convflag::kLengthOnly);

    std::vector<uint8_t> copy;
    for (unsigned pass = 0; pass < passes; ++pass) {
        // A source the output overlaps (always so for the later steps, which
        // work on the output in place) is read from a copy.
        const std::size_t sourceBytes = extent(s, src, unit);
        const std::size_t outputSpan = outputSize == kUnbounded ? sourceBytes * 4 + 16 : outputSize;
        if (overlaps(src.p, sourceBytes + unit, output, outputSpan)) {
            copy.assign(src.p, src.p + sourceBytes);
            copy.resize(sourceBytes + unit, 0);
            src.p = copy.data();
            src.bytes = sourceBytes;
        }
        const std::size_t room = outputSize == kUnbounded ? kUnbounded
                                 : outputSize >= terminator ? outputSize - terminator : 0;
        Output out(output, room);
        std::size_t consumed = 0;
        if (passes == 1) run_step(s, steps, stepCount, src, out, consumed);
        else run_step(s, steps + pass, 1, src, out, consumed);
        const bool roomForTerminator = outputSize == kUnbounded || outputSize >= terminator;
        if (terminator && roomForTerminator) memset(output + out.written(), 0, terminator);
        if (pass == 0) report.sourceBytes = consumed;
        report.needed = out.needed() + terminator;
        if (out.full() || !roomForTerminator) {
            report.shortOfRoom = true;
            break;
        }
        // The next step reads what this one wrote, zero units included.
        src.p = output;
        src.bytes = out.written();
        src.zeroEnds = false;
    }
}

}  // namespace xs
