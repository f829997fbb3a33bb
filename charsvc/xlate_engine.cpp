#include "xlate_engine.h"

#include <cstring>

#include "char_code.h"
#include "table_library.h"
#include "tlb_format.h"
#include "xlate_cache.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xs {

using namespace gw::tlb;

namespace {

constexpr uint32_t kResultDropped = 0x1;
constexpr uint32_t kResultSecondary = 0x2;
constexpr uint32_t kResultSubstituted = 0x4;
constexpr uint32_t kResultFilled = 0x200;

// Room the fast loop keeps free at the end of the output: more than the
// widest store it makes (16 bytes widened to 32) and the widest character,
// so that it checks the room once per step.  It writes only the bytes of
// the characters it translates.
constexpr size_t kFastMargin = 64;

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

bool ascii_run(uint32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7F); }

bool sound_mark(uint32_t u) { return (u >= 0x3099 && u <= 0x309C) || u == 0xFF9E || u == 0xFF9F; }

bool host_double_byte(uint16_t csid) { return csid >= 3716 && csid <= 3721; }

// Pairs of the Japanese group that the native pass-through leaves to the
// table (characters the code page holds twice).
bool japanese_pair_to_table(uint32_t pair) {
    return (pair >= 0x8754 && pair <= 0x879C) || (pair >= 0xEEEF && pair <= 0xEEFC) || pair == 0xFA54 ||
           pair == 0xFA5B;
}

// A VMBCS group without a native set of the library's group table.
bool unknown_group(uint8_t b) {
    if (vmbcs::is_single_group(b)) return vmbcs::group_csid(b) < 0;
    return b >= 0x15 && b <= 0x17;
}

// Length of the leading ASCII run of 16 bytes (0 to 16).
inline unsigned ascii_prefix_bytes(const uint8_t *s) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));  // bytes >= 0x80 are negative: low too
    const __m128i ok = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(9)), _mm_cmpeq_epi8(v, _mm_set1_epi8(10))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(13)));
    const unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(ok, low)));
    return static_cast<unsigned>(__builtin_ctz(bad | 0x10000));
#else
    unsigned k = 0;
    while (k < 16 && ascii_run(s[k])) ++k;
    return k;
#endif
}

// Copies 16 bytes as bytes, or as 16-bit units (32 bytes); fewer one by one.
inline void store_bytes(const uint8_t *s, uint8_t *d, bool units, unsigned k) {
    if (k < 16) {
        for (unsigned j = 0; j < k; ++j) {
            if (units) {
                d[2 * j] = s[j];
                d[2 * j + 1] = 0;
            } else {
                d[j] = s[j];
            }
        }
        return;
    }
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    if (units) {
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16), _mm_unpackhi_epi8(v, zero));
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), v);
    }
#else
    for (int k = 0; k < 16; ++k) {
        if (units) {
            d[2 * k] = s[k];
            d[2 * k + 1] = 0;
        } else {
            d[k] = s[k];
        }
    }
#endif
}

// Length in units of the leading ASCII run of 8 units; when all 8 are, their
// bytes are stored.
inline unsigned ascii_prefix_units(const uint8_t *s, uint8_t *d) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i zero = _mm_setzero_si128();
    const __m128i narrow = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    const __m128i low = _mm_cmplt_epi16(v, _mm_set1_epi16(0x20));
    const __m128i ok = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(9)), _mm_cmpeq_epi16(v, _mm_set1_epi16(10))),
                                    _mm_cmpeq_epi16(v, _mm_set1_epi16(13)));
    const __m128i bad = _mm_or_si128(_mm_andnot_si128(narrow, _mm_set1_epi16(-1)), _mm_andnot_si128(ok, low));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bad));
    const unsigned k = static_cast<unsigned>(__builtin_ctz(mask | 0x10000)) / 2;
    if (k == 8) _mm_storel_epi64(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(v, v));
    else
        for (unsigned j = 0; j < k; ++j) d[j] = s[2 * j];
    return k;
#else
    unsigned k = 0;
    while (k < 8) {
        const uint16_t u = rd16(s + 2 * k);
        if (u >= 0x80 || !ascii_run(u)) break;
        d[k++] = static_cast<uint8_t>(u);
    }
    return k;
#endif
}

// Whether 16 bytes (or 8 units) are all 0x20-0x7F: the quick test of the
// ASCII loops, which leaves tab, LF and CR to the exact one.
inline bool printable_bytes(const uint8_t *s) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    return _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20))) == 0;  // >= 0x80 is negative
#else
    for (int k = 0; k < 16; ++k)
        if (s[k] < 0x20 || s[k] >= 0x80) return false;
    return true;
#endif
}

inline bool printable_units(const uint8_t *s) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i shifted = _mm_sub_epi16(v, _mm_set1_epi16(0x20));  // 0x20-0x7F -> 0-0x5F
    const __m128i above = _mm_cmpgt_epi16(_mm_xor_si128(shifted, _mm_set1_epi16(static_cast<short>(0x8000))),
                                          _mm_set1_epi16(static_cast<short>(0x8000 + 0x5F)));
    return _mm_movemask_epi8(above) == 0;
#else
    for (int k = 0; k < 8; ++k) {
        const uint16_t u = rd16(s + 2 * k);
        if (u < 0x20 || u >= 0x80) return false;
    }
    return true;
#endif
}

inline void store_units_as_bytes(const uint8_t *s, uint8_t *d) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(v, v));
#else
    for (int k = 0; k < 8; ++k) d[k] = s[2 * k];
#endif
}

// Units before the first zero unit, at most `limit`.
size_t unit_length(const uint8_t *p, size_t limit) {
    size_t k = 0;
    while (k < limit && (p[2 * k] | p[2 * k + 1])) ++k;
    return k;
}

class Engine {
public:
    Engine(const PassInput &in, PassResult &r) : in_(in), r_(r), w_(*in.work) {}
    Status run();

private:
    bool put(const uint8_t *bytes, size_t n, size_t ask);
    void consume(size_t length) {
        i_ += length;
        ++r_.charsRead;
    }
    bool not_found(const uint8_t *p, size_t avail, uint32_t code, uint32_t length);
    bool call_handler(xsTXTModuleFallback handler, const uint8_t *p, size_t avail);
    template <CodeForm F, bool DstUnit>
    void fast();
    void fast_any();

    const PassInput &in_;
    PassResult &r_;
    const WorkSlot &w_;
    const CompiledLookup *lookup_ = nullptr;
    const CompiledLookup *secondary_ = nullptr;
    const FlatMap *flat_ = nullptr;
    CodeReader reader_;
    xsTXTModuleFallback fallback_ = nullptr;
    uint8_t *out_ = nullptr;
    size_t cap_ = 0;       // room for characters (the terminator's room kept aside)
    size_t o_ = 0;         // output bytes written
    size_t i_ = 0;         // source bytes consumed
    size_t n_ = 0;         // source bytes to read
    uint64_t needed_ = 0;  // output bytes the characters need
    bool full_ = false;
    bool stopWhenFull_ = false;
    bool asciiCopy_ = false;
    bool srcUnit_ = false, dstUnit_ = false;
    bool shift_ = false, shiftDouble_ = false;
    bool extended_ = false;
    bool fastOk_ = false;
    uint16_t passThrough_ = 0;  // 9 or 18: the VMBCS native pass-through
    const uint8_t *subst_ = nullptr;
    size_t substLength_ = 0;
};

bool Engine::put(const uint8_t *bytes, size_t n, size_t ask) {
    uint8_t prefix = 0;
    if (shift_ && n > 0 && (n == 2) != shiftDouble_) prefix = n == 2 ? 0x0E : 0x0F;
    const size_t total = n + (prefix ? 1 : 0);
    const size_t need = total > ask ? total : ask;
    if (!full_ && need <= cap_ - o_) {
        if (prefix) out_[o_++] = prefix;
        memcpy(out_ + o_, bytes, n);
        o_ += n;
    } else {
        full_ = true;
        if (stopWhenFull_) return false;
    }
    if (prefix) shiftDouble_ = !shiftDouble_;
    needed_ += total;
    return true;
}

bool Engine::call_handler(xsTXTModuleFallback handler, const uint8_t *p, size_t avail) {
    uint32_t consumed = 0, written = 0;
    const size_t room = full_ ? 0 : cap_ - o_;
    const uint32_t room32 = room > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(room);
    const Status status = handler(in_.destination, in_.source, p, static_cast<uint32_t>(avail),
                                  full_ ? nullptr : out_ + o_, room32, &consumed, &written);
    if (status != kOk || consumed == 0) return false;
    // Whole units of the source, and no more than there is.
    if (srcUnit_ && (consumed & 1)) ++consumed;
    if (consumed > avail) consumed = static_cast<uint32_t>(avail);
    if (written > room32) written = room32;
    o_ += written;
    needed_ += written;
    consume(consumed);
    ++r_.charsTranslated;
    return true;
}

// Steps 4 to 6 for a character the table does not map; false when the pass
// stops (output full).
bool Engine::not_found(const uint8_t *p, size_t avail, uint32_t code, uint32_t length) {
    if (fallback_ && call_handler(fallback_, p, avail)) return true;
    if (srcUnit_ && (code == 0xFEFF || code == 0xFFFE)) {
        consume(length);
        return true;
    }
    if (secondary_) {
        Match m;
        uint8_t tmp[kMaxEmit];
        const int n = secondary_->find(code, m) ? emit(secondary_->outputKind(), m, w_.group, tmp) : -1;
        if (n >= 0) {
            if (!put(tmp, static_cast<size_t>(n), secondary_->maxOutput())) return false;
            r_.flags |= kResultSecondary;
            ++r_.charsTranslated;
            consume(length);
            return true;
        }
    }
    if ((in_.engineFlags & kEngDrop) || !subst_) {
        r_.flags |= kResultDropped;
        consume(length);
        return true;
    }
    if (!put(subst_, substLength_, 0)) return false;
    r_.flags |= kResultSubstituted;
    consume(length);
    return true;
}

// Kana that may take a following sound mark (the pair is looked up whole).
inline bool kana(uint32_t u) { return u - 0x3041u <= 0x309Fu - 0x3041u || u - 0x30A1u <= 0x30FFu - 0x30A1u ||
                                      u - 0xFF66u <= 0xFF9Du - 0xFF66u; }

// The fast loop: ASCII runs a vector at a time, every other character by
// one read of the flat table; it hands back to the full path at the first
// character the flat table does not hold and when the output nears its
// end.  Everything it reads is copied into locals: the output's stores
// could otherwise alias any member.
template <CodeForm F, bool DstUnit>
void Engine::fast() {
    const uint8_t *const src = in_.text;
    uint8_t *const dst = out_;
    const size_t n = n_;
    const size_t oEnd = cap_ - kFastMargin;
    size_t i = i_, o = o_;
    uint32_t chars = 0;
    const uint32_t *const fe = flat_->entries.data();
    const uint32_t lowCount = flat_->lowCount, highBase = flat_->highBase, highCount = flat_->highCount;
    const bool asciiCopy = asciiCopy_;
    const bool *const lead = reader_.lead;
    const uint8_t group = reader_.group;
    const bool groupDouble = (group & 0x18) == 0x10;
    const bool uniform = F == CodeForm::kSingle ? flat_->uniform == (DstUnit ? 2u : 1u)
                                                : F == CodeForm::kUnicode && flat_->uniform == 1;
    // The codes of a VMBCS session's own double-byte group (0x10 to 0x14)
    // without their group byte: lead x 0x100 + trail indexes this part.
    const uint32_t *const groupTable =
        F == CodeForm::kVmbcs && group >= 0x10 && group <= 0x14 && highCount
            ? fe + lowCount + ((static_cast<uint32_t>(group) << 16) - highBase)
            : nullptr;
    while (i < n && o <= oEnd) {
        uint32_t code;
        size_t length = 1;
        const uint32_t first = F == CodeForm::kUnicode ? rd16(src + i) : src[i];
        // ASCII runs, a vector at a time: whole vectors in a tight loop
        // (the common case needs no look at tab, LF and CR), then what is
        // left of the run.
        // (A lone ASCII character between others is left to the table.)
        if (first < 0x80 && asciiCopy && n - i >= 16 &&
            (F == CodeForm::kUnicode ? rd16(src + i + 2) < 0x80 : src[i + 1] < 0x80)) {
            const size_t i0 = i, o0 = o;
            if (F == CodeForm::kUnicode) {
                while (n - i >= 16 && o + 8 <= oEnd && printable_units(src + i)) {
                    store_units_as_bytes(src + i, dst + o);
                    i += 16;
                    o += 8;
                }
                if (n - i >= 16 && o + 8 <= oEnd) {
                    const unsigned k = ascii_prefix_units(src + i, dst + o);
                    i += 2 * k;
                    o += k;
                }
                chars += static_cast<uint32_t>(o - o0);
            } else {
                while (n - i >= 16 && o + 32 <= oEnd && printable_bytes(src + i)) {
                    store_bytes(src + i, dst + o, DstUnit, 16);
                    i += 16;
                    o += DstUnit ? 32 : 16;
                }
                if (n - i >= 16 && o + 32 <= oEnd) {
                    const unsigned k = ascii_prefix_bytes(src + i);
                    store_bytes(src + i, dst + o, DstUnit, k);
                    i += k;
                    o += DstUnit ? 2 * k : k;
                }
                chars += static_cast<uint32_t>(i - i0);
            }
            if (i != i0) continue;
        }
        // Runs of characters that are all of one kind, in tight loops.
        if (F == CodeForm::kSingle && uniform) {
            // Four bytes in, four units (or bytes) out at a time; leaves
            // when a word is all ASCII (the vector copy takes it) or holds
            // an unmapped byte.
            size_t k = i;
            while (n - k >= 4 && o + 8 <= oEnd) {
                uint32_t w;
                memcpy(&w, src + k, 4);
                if (kLittleEndian && !(w & 0x80808080u) && asciiCopy && k != i) break;
                const uint8_t *p = src + k;
                const uint32_t e0 = fe[p[0]], e1 = fe[p[1]], e2 = fe[p[2]], e3 = fe[p[3]];
                if (!((e0 & e1 & e2 & e3) >> 24)) break;
                if (DstUnit && kLittleEndian) {
                    const uint64_t a = (e0 & 0xFFFFu) | (uint64_t{e1 & 0xFFFFu} << 16) |
                                       (uint64_t{e2 & 0xFFFFu} << 32) | (uint64_t{e3} << 48);
                    memcpy(dst + o, &a, 8);
                    o += 8;
                } else if (DstUnit) {
                    wr16(dst + o, static_cast<uint16_t>(e0));
                    wr16(dst + o + 2, static_cast<uint16_t>(e1));
                    wr16(dst + o + 4, static_cast<uint16_t>(e2));
                    wr16(dst + o + 6, static_cast<uint16_t>(e3));
                    o += 8;
                } else {
                    dst[o] = static_cast<uint8_t>(e0);
                    dst[o + 1] = static_cast<uint8_t>(e1);
                    dst[o + 2] = static_cast<uint8_t>(e2);
                    dst[o + 3] = static_cast<uint8_t>(e3);
                    o += 4;
                }
                k += 4;
            }
            if (k != i) {
                chars += static_cast<uint32_t>(k - i);
                i = k;
                continue;
            }
        } else if (F == CodeForm::kUnicode && uniform) {
            // Four units in, four bytes out; a sound mark (its entry is 0)
            // or one right after the four leaves the pair to the full path.
            size_t k = i;
            while (n - k >= 10 && o + 4 <= oEnd) {
                const uint8_t *p = src + k;
                const uint32_t e0 = fe[rd16(p)], e1 = fe[rd16(p + 2)], e2 = fe[rd16(p + 4)], e3 = fe[rd16(p + 6)];
                if (!((e0 & e1 & e2 & e3) >> 24) || sound_mark(rd16(p + 8))) break;
                dst[o] = static_cast<uint8_t>(e0);
                dst[o + 1] = static_cast<uint8_t>(e1);
                dst[o + 2] = static_cast<uint8_t>(e2);
                dst[o + 3] = static_cast<uint8_t>(e3);
                o += 4;
                k += 8;
            }
            if (k != i) {
                chars += static_cast<uint32_t>((k - i) / 2);
                i = k;
                continue;
            }
        } else if (F == CodeForm::kUnicode && first >= 0x80) {
            // Units other than ASCII, each to what the table gives.
            size_t k = i;
            while (n - k >= 4 && o <= oEnd) {
                const uint32_t u = rd16(src + k);
                if (u < 0x80 || (kana(u) && sound_mark(rd16(src + k + 2)))) break;
                const uint32_t e = fe[u];
                if (!e) break;
                const uint32_t len = e >> 24;
                dst[o] = static_cast<uint8_t>(e);
                if (len > 1) {
                    dst[o + 1] = static_cast<uint8_t>(e >> 8);
                    if (len > 2) dst[o + 2] = static_cast<uint8_t>(e >> 16);
                }
                o += len;
                k += 2;
                ++chars;
            }
            if (k != i) {
                i = k;
                continue;
            }
        } else if ((F == CodeForm::kLead || (F == CodeForm::kVmbcs && groupTable)) && first >= 0x80) {
            // Double-byte characters (a VMBCS session's own group written
            // without its group byte), each to what the table gives.
            const uint32_t *const table = F == CodeForm::kLead ? fe : groupTable;
            size_t k = i;
            while (n - k >= 2 && o <= oEnd) {
                const uint8_t b = src[k];
                if (!lead[b]) break;
                const uint32_t e = table[(static_cast<uint32_t>(b) << 8) | src[k + 1]];
                if (!e) break;
                const uint32_t len = e >> 24;
                if (DstUnit && len == 2) {
                    dst[o] = static_cast<uint8_t>(e);
                    dst[o + 1] = static_cast<uint8_t>(e >> 8);
                } else {
                    dst[o] = static_cast<uint8_t>(e);
                    if (len > 1) {
                        dst[o + 1] = static_cast<uint8_t>(e >> 8);
                        if (len > 2) dst[o + 2] = static_cast<uint8_t>(e >> 16);
                    }
                }
                o += len;
                k += 2;
                ++chars;
            }
            if (k != i) {
                i = k;
                continue;
            }
        }
        if (F == CodeForm::kUnicode) {
            code = first;
            length = 2;
            if (kana(code) && n - i >= 4 && sound_mark(rd16(src + i + 2))) break;
        } else {
            const uint8_t b = static_cast<uint8_t>(first);
            code = b;
            if (F == CodeForm::kLead) {
                if (lead[b]) {
                    if (n - i < 2) break;
                    code = (static_cast<uint32_t>(b) << 8) | src[i + 1];
                    length = 2;
                }
            } else if (F == CodeForm::kVmbcs) {
                if (b >= 0x80) {
                    if (groupDouble && lead[b]) {
                        if (n - i < 2) break;
                        code = vmbcs::code_double(group, b, src[i + 1]);
                        length = 2;
                    } else {
                        code = vmbcs::code_single(group, b);
                    }
                } else if (vmbcs::is_single_group(b)) {
                    if (n - i < 2) break;
                    code = vmbcs::code_single(b, src[i + 1]);
                    length = 2;
                } else if (vmbcs::is_double_group(b)) {
                    if (n - i < 3) break;
                    code = vmbcs::code_double(b, src[i + 1], src[i + 2]);
                    length = 3;
                }
            }
        }
        uint32_t e;
        if (F == CodeForm::kSingle || F == CodeForm::kLead || F == CodeForm::kUnicode || code < lowCount) e = fe[code];
        else e = code - highBase < highCount ? fe[lowCount + (code - highBase)] : 0;
        if (!e) break;
        // Exactly the character's bytes: nothing past the output it holds.
        const uint32_t len = e >> 24;
        if (DstUnit && len == 2) {
            dst[o] = static_cast<uint8_t>(e);
            dst[o + 1] = static_cast<uint8_t>(e >> 8);
        } else {
            dst[o] = static_cast<uint8_t>(e);
            if (len > 1) {
                dst[o + 1] = static_cast<uint8_t>(e >> 8);
                if (len > 2) dst[o + 2] = static_cast<uint8_t>(e >> 16);
            }
        }
        o += len;
        i += length;
        ++chars;
    }
    needed_ += o - o_;
    r_.charsRead += chars;
    r_.charsTranslated += chars;
    i_ = i;
    o_ = o;
}

void Engine::fast_any() {
    const bool unit = dstUnit_;
    switch (reader_.form) {
    case CodeForm::kSingle: unit ? fast<CodeForm::kSingle, true>() : fast<CodeForm::kSingle, false>(); break;
    case CodeForm::kUnicode: fast<CodeForm::kUnicode, false>(); break;
    case CodeForm::kLead: unit ? fast<CodeForm::kLead, true>() : fast<CodeForm::kLead, false>(); break;
    case CodeForm::kVmbcs: unit ? fast<CodeForm::kVmbcs, true>() : fast<CodeForm::kVmbcs, false>(); break;
    default: break;
    }
}

Status Engine::run() {
    xsTXTStrSession *const dst = in_.destination;
    xsTXTStrSession *const src = in_.source;
    xsTXTTableLibrary *const library = w_.library;
    const TableImage &image = library->image;
    LookupCache &cache = lookup_cache(library);
    lookup_ = cache.lookup(image, w_.descriptor);

    const uint32_t flags = in_.engineFlags;
    const bool terminated = flags & (kEngTerminate | kEngPad);
    const bool writeTerm = flags & kEngTerminate;
    const bool bounded = in_.outputSize != kUnbounded;
    srcUnit_ = src->csid == kCsidUnicode;
    dstUnit_ = dst->csid == kCsidUnicode;
    const size_t termSize = dstUnit_ ? 2 : 1;
    stopWhenFull_ = flags & kEngStopWhenFull;
    asciiCopy_ = !(w_.table[th::kNoAsciiCopy] & th::kFlagNoAsciiCopy);
    shift_ = host_double_byte(dst->csid);
    extended_ = (flags & kEngExtended) && w_.handler2;
    fallback_ = w_.handler1 ? w_.handler1 : w_.moduleFallback;

    const uint8_t *leadTable = static_cast<const uint8_t *>(src->tables[cls::kLeadBytes - kFirstSlotClass]);
    make_code_reader(src->csid, src->group, leadTable, w_.table[th::kNoAsciiCopy], image, reader_);

    const uint8_t *secondary = static_cast<const uint8_t *>(dst->tables[cls::kSecondary - kFirstSlotClass]);
    if (secondary && rd16(secondary + th::kCsid) == src->csid && in_image(image, secondary + th::kDescriptor, desc::kSize))
        secondary_ = cache.lookup(image, secondary + th::kDescriptor);

    if (!(flags & kEngDrop) && dst->substitution) {
        subst_ = static_cast<const uint8_t *>(dst->substitution);
        substLength_ = dstUnit_ ? 2 * unit_length(subst_, 64) : strnlen(reinterpret_cast<const char *>(subst_), 64);
    }
    if (reader_.form == CodeForm::kVmbcs && (dst->csid == 9 || dst->csid == 18)) passThrough_ = dst->csid;

    // The source: up to its length and, when it is read as terminated, to
    // its terminator.  A length of "unknown" always stops at the terminator.
    const uint8_t *text = in_.text;
    if (srcUnit_) {
        const size_t units = in_.length == kToTerminator ? SIZE_MAX / 4 : in_.length / 2;
        n_ = 2 * ((terminated || in_.length == kToTerminator) ? unit_length(text, units) : units);
    } else if (in_.length == kToTerminator) {
        n_ = strlen(reinterpret_cast<const char *>(text));
    } else {
        n_ = in_.length;
        if (terminated) {
            const void *zero = memchr(text, 0, n_);
            if (zero) n_ = static_cast<size_t>(static_cast<const uint8_t *>(zero) - text);
        }
    }

    out_ = in_.output;
    const size_t reserve = writeTerm ? termSize : 0;
    if (!out_) cap_ = 0;
    else if (!bounded) cap_ = SIZE_MAX / 2;
    else cap_ = in_.outputSize > reserve ? in_.outputSize - reserve : 0;

    const CodeForm form = reader_.form;
    if (!shift_ && !passThrough_ && !extended_ && out_ && cap_ >= kFastMargin &&
        (form == CodeForm::kSingle || form == CodeForm::kUnicode || form == CodeForm::kLead ||
         form == CodeForm::kVmbcs)) {
        const FlatDomain domain = form == CodeForm::kSingle    ? FlatDomain::kBytes
                                  : form == CodeForm::kVmbcs ? FlatDomain::kVmbcs
                                                             : FlatDomain::kUnits;
        flat_ = cache.flat(image, w_.descriptor, domain, w_.group, dstUnit_, asciiCopy_);
        fastOk_ = true;
    }

    const uint8_t kind = lookup_->outputKind();
    const size_t ask = lookup_->maxOutput();
    const uint8_t action = lookup_->action();
    bool stopped = false;
    uint8_t tmp[kMaxEmit];
    while (i_ < n_) {
        if (fastOk_ && !full_ && cap_ - o_ >= kFastMargin) {
            fast_any();
            if (i_ >= n_) break;
        }
        const uint8_t *p = text + i_;
        const size_t avail = n_ - i_;
        const uint32_t first = srcUnit_ ? rd16(p) : p[0];

        // A zero character inside a source read by length stays a zero.
        if (first == 0) {
            const uint8_t zero[2] = {0, 0};
            if (!put(zero, termSize, 0)) { stopped = true; break; }
            consume(srcUnit_ ? 2 : 1);
            ++r_.charsTranslated;
            continue;
        }
        // 1. ASCII runs.
        if (asciiCopy_ && first < 0x80 && ascii_run(first)) {
            tmp[0] = static_cast<uint8_t>(first);
            tmp[1] = 0;
            if (!put(tmp, dstUnit_ ? 2 : 1, 0)) { stopped = true; break; }
            consume(srcUnit_ ? 2 : 1);
            ++r_.charsTranslated;
            continue;
        }
        // 2. The VMBCS native pass-through.
        if (passThrough_ == 9) {
            size_t take = 0, skip = 0;
            if (w_.group == 1 && first >= 0x80) take = 1;
            else if (w_.group != 1 && first == 0x01 && avail >= 2 && p[1] >= 0x80) take = 1, skip = 1;
            if (take) {
                if (!put(p + skip, take, 0)) { stopped = true; break; }
                consume(take + skip);
                ++r_.charsTranslated;
                continue;
            }
        } else if (passThrough_ == 18) {
            size_t take = 0, skip = 0;
            if (w_.group == 0x10 && first >= 0x80 && avail >= 2 &&
                (reader_.lead[first] || (src->group != 0x10 && builtin_lead_byte(0x10, static_cast<uint8_t>(first)))))
                take = 2;
            else if (w_.group != 0x10 && first == 0x10 && avail >= 3 &&
                     !japanese_pair_to_table((static_cast<uint32_t>(p[1]) << 8) | p[2]))
                take = 2, skip = 1;
            if (take) {
                if (!put(p + skip, take, 0)) { stopped = true; break; }
                consume(take + skip);
                ++r_.charsTranslated;
                continue;
            }
        }
        // 3. The table.
        uint32_t length = 1;
        const uint32_t code = reader_.read(p, avail, length);
        if (extended_ && reader_.form == CodeForm::kVmbcs && unknown_group(p[0])) {
            if (call_handler(w_.handler2, p, avail)) continue;
        }
        int n = -1;
        Match m;
        if (srcUnit_ && avail >= 4 && sound_mark(rd16(p + 2)) &&
            lookup_->find((code << 16) | rd16(p + 2), m)) {
            n = emit(kind, m, w_.group, tmp);
            if (n >= 0) length = 4;
        }
        if (n < 0 && flat_) {
            const uint32_t e = flat_->get(code);
            if (e) {
                n = static_cast<int>(FlatMap::length(e));
                tmp[0] = static_cast<uint8_t>(e);
                tmp[1] = static_cast<uint8_t>(e >> 8);
                tmp[2] = static_cast<uint8_t>(e >> 16);
            }
        }
        if (n < 0 && lookup_->find(code, m)) n = emit(kind, m, w_.group, tmp);
        if (n >= 0) {
            if (!put(tmp, static_cast<size_t>(n), ask)) { stopped = true; break; }
            consume(length);
            ++r_.charsTranslated;
            continue;
        }
        // When nothing matches, the descriptor's action.
        static const uint8_t kZeros[4] = {0, 0, 0, 0};
        static const uint8_t kUnitOne[2] = {1, 0};
        const uint8_t *actionBytes = nullptr;
        size_t actionLength = 0;
        switch (action) {
        case action::kCopySource: actionBytes = p, actionLength = length; break;
        case action::kUnitZero: actionBytes = kZeros, actionLength = 2; break;
        case action::kUnitOne: actionBytes = kUnitOne, actionLength = 2; break;
        case action::kZeroByte: actionBytes = kZeros, actionLength = 1; break;
        case action::kTwoZeroBytes: actionBytes = kZeros, actionLength = 2; break;
        case action::kFourZeroBytes: actionBytes = kZeros, actionLength = 4; break;
        default: break;
        }
        if (actionBytes) {
            if (!put(actionBytes, actionLength, 0)) { stopped = true; break; }
            consume(length);
            ++r_.charsTranslated;
            continue;
        }
        if (!not_found(p, avail, code, length)) { stopped = true; break; }
    }

    // 3. A host double-byte set ends in single-byte state when room remains.
    if (shift_ && shiftDouble_) {
        if (!full_ && cap_ - o_ >= 1) out_[o_++] = 0x0F;
        else full_ = true;
        ++needed_;
    }
    // 4. The terminator, and zeros after the output.
    size_t produced = o_;
    if (writeTerm) {
        if (out_ && (!bounded || in_.outputSize - produced >= termSize)) {
            memset(out_ + produced, 0, termSize);
            produced += termSize;
        }
        needed_ += termSize;
    }
    if ((flags & kEngPad) && bounded && out_ && produced < in_.outputSize)
        memset(out_ + produced, 0, in_.outputSize - produced);

    if (stopped) r_.flags |= kResultFilled;
    r_.sourceBytes += static_cast<uint32_t>(i_);
    r_.produced += static_cast<uint32_t>(produced);
    r_.needed += needed_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(needed_);
    return full_ ? xskTXTWarnTruncated : kOk;
}

}  // namespace

Status run_engine(const PassInput &in, PassResult &result) {
    Engine engine(in, result);
    return engine.run();
}

Status run_pass(const PassInput &in, PassResult &result) {
    const WorkSlot &w = *in.work;
    if (!w.moduleMain) return run_engine(in, result);
    xsTXTXlateResult counters = {};
    const Status status = w.moduleMain(in.destination, in.source, w.slot, in.output, in.outputSize, in.text,
                                       in.length, in.mainEngine ? 1 : 0, in.engineFlags, &counters, w.moduleValue);
    result.sourceBytes += counters.sourceBytes;
    result.charsRead += counters.charsRead;
    result.charsTranslated += counters.charsTranslated;
    result.flags |= counters.flags;
    if (status == xskTXTWarnTruncated) {
        // A module reports the bytes it needed, and what the output holds in
        // the first reserved word; a module that does not say is taken to
        // have written nothing, so no unwritten bytes are ever handed on.
        result.needed += counters.outputBytes;
        const uint32_t held = counters.reserved[0];
        result.produced += held < in.outputSize ? held : in.outputSize;
    } else {
        result.produced += counters.outputBytes;
        result.needed += counters.outputBytes;
    }
    return status;
}

}  // namespace xs
