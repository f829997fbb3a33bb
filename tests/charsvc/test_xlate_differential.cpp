// The engine against the converters the table file was made from (glibc
// iconv, ICU for the sets glibc lacks): every byte of every single-byte set
// and every mapped character of every double-byte set translates to
// Unicode and back as the converter says, and every character of the
// Basic Multilingual Plane goes through VMBCS and back unchanged.
#if defined(XSTXT_REAL_TABLE) && defined(XSTXT_HAVE_TABLE_COMPILER)

#include <algorithm>
#include <map>

#include "charsets.h"
#include "codec.h"
#include "xlate_fixture.h"

namespace tlbtest {
namespace {

using gw::tlbc::Charset;
using gw::tlbc::CodeForm;

// What the converter says of a set: code -> unit for every character a
// reader of the set takes as one and the converter decodes to one BMP
// character, and unit -> the code written for it.
struct SourceMap {
    std::map<uint32_t, uint16_t> toUnicode;
    std::map<uint16_t, uint32_t> fromUnicode;
};

Bytes code_bytes(uint32_t code) {
    Bytes b;
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!b.empty() || (code >> shift) != 0 || shift == 0) b.push_back(static_cast<uint8_t>(code >> shift));
    return b;
}

std::string as_string(uint32_t code, int length) {
    std::string s;
    for (int i = length - 1; i >= 0; --i) s.push_back(static_cast<char>(code >> (8 * i)));
    return s;
}

// Every code a reader of the form takes as one character (the character
// code rules of the engine).
std::vector<std::pair<uint32_t, int>> candidates(CodeForm form) {
    std::vector<std::pair<uint32_t, int>> out;
    auto pairs = [&](uint32_t l0, uint32_t l1, uint32_t t0, uint32_t t1, uint32_t prefix, int length) {
        for (uint32_t l = l0; l <= l1; ++l)
            for (uint32_t t = t0; t <= t1; ++t) out.push_back({(prefix << 16) | (l << 8) | t, length});
    };
    switch (form) {
    case CodeForm::kSingleByte:
        for (uint32_t b = 1; b < 256; ++b) out.push_back({b, 1});
        break;
    case CodeForm::kLeadJapanese:
        for (uint32_t b = 1; b < 256; ++b) {
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) pairs(b, b, 1, 0xFF, 0, 2);
            else out.push_back({b, 1});
        }
        break;
    case CodeForm::kLeadFarEast:
        for (uint32_t b = 1; b < 256; ++b) {
            if (b >= 0x81 && b <= 0xFE) pairs(b, b, 1, 0xFF, 0, 2);
            else out.push_back({b, 1});
        }
        break;
    case CodeForm::kEucJapanese:
        for (uint32_t b = 1; b <= 0xA0; ++b)
            if (b != 0x8E) out.push_back({b, 1});
        pairs(0x8E, 0x8E, 1, 0xFF, 0, 2);
        pairs(0xA1, 0xFF, 1, 0xFF, 0, 2);
        break;
    case CodeForm::kEucTaiwan:
        for (uint32_t b = 1; b < 0x80; ++b) out.push_back({b, 1});
        pairs(0x80, 0xFF, 0x80, 0xFF, 0, 2);
        for (uint32_t plane = 0xA2; plane <= 0xB0; ++plane) pairs(0xA1, 0xFE, 0xA1, 0xFE, 0x8E00 | plane, 4);
        break;
    case CodeForm::kTwoFrom40:
        for (uint32_t b = 1; b < 0x80; ++b) out.push_back({b, 1});
        pairs(0x80, 0xFF, 0x01, 0xFF, 0, 2);
        break;
    }
    return out;
}

SourceMap read_source(const Charset &cs) {
    SourceMap m;
    std::unique_ptr<gw::tlbc::Codec> codec = gw::tlbc::open_codec(cs);
    std::map<uint16_t, uint32_t> lowest;
    for (auto [code, length] : candidates(cs.form)) {
        char32_t c = 0;
        if (!codec->decode(as_string(code, length), c) || c == 0 || c > 0xFFFF) continue;
        m.toUnicode[code] = static_cast<uint16_t>(c);
        lowest.emplace(static_cast<uint16_t>(c), code);
    }
    for (auto [unit, low] : lowest) {
        std::string written;
        uint32_t code = low;
        if (codec->encode(unit, written) && !written.empty() && written.size() <= 4) {
            uint32_t preferred = 0;
            for (unsigned char b : written) preferred = (preferred << 8) | b;
            auto it = m.toUnicode.find(preferred);
            if (it != m.toUnicode.end() && it->second == unit) code = preferred;
        }
        m.fromUnicode[unit] = code;
    }
    return m;
}

bool ascii_run(uint32_t c) { return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c < 0x80); }

class Differential : public RealTableXlate, public ::testing::WithParamInterface<uint16_t> {
protected:
    const Charset &charset() const { return *gw::tlbc::find_charset(GetParam()); }
    // The table copies ASCII runs as they are unless it says otherwise.
    bool copies_ascii() const {
        const xsTXTStrSession *s = session(GetParam());
        const void *table = nullptr;
        EXPECT_EQ(TNL_get_info_table(s, XSTXT_CLASS_XLATE, 0, &table), 0u);
        return !(static_cast<const uint8_t *>(table)[88] & 1);
    }
};

// Expected Unicode for a code, or nothing when the set does not map it.
bool expect_unit(const SourceMap &m, uint32_t code, bool asciiCopy, uint16_t &unit) {
    if (asciiCopy && ascii_run(code)) {
        unit = static_cast<uint16_t>(code);
        return true;
    }
    auto it = m.toUnicode.find(code);
    if (it == m.toUnicode.end()) return false;
    unit = it->second;
    return true;
}

TEST_P(Differential, EveryCharacterToUnicodeAndBack) {
    const SourceMap source = read_source(charset());
    ASSERT_FALSE(source.toUnicode.empty());
    xsTXTStrSession *set = session(GetParam());
    xsTXTStrSession *unicode = session(160);
    const bool asciiCopy = copies_ascii();
    const uint32_t plain = XSTXT_XLATE_NOTERM;

    // To Unicode: all mapped characters in one call, and a chunk at a time
    // (short calls run the engine's full path, long ones its fast path).
    Bytes text;
    std::vector<uint16_t> expected;
    std::vector<std::pair<Bytes, uint16_t>> each;
    for (auto [code, unit] : source.toUnicode) {
        // A reader of EUC-TW takes two bytes for anything but ASCII: its
        // control characters can be written, not read.
        if (charset().form == CodeForm::kEucTaiwan && code < 0x80 && !ascii_run(code)) continue;
        uint16_t want = 0;
        ASSERT_TRUE(expect_unit(source, code, asciiCopy, want));
        const Bytes b = code_bytes(code);
        text.insert(text.end(), b.begin(), b.end());
        expected.push_back(want);
        each.push_back({b, want});
    }
    const Outcome all = translate(unicode, set, text, plain);
    ASSERT_EQ(all.status, 0u);
    EXPECT_EQ(all.result.flags, 0u);
    EXPECT_EQ(all.output, units_of(expected)) << charset().label;
    EXPECT_EQ(all.result.charsRead, expected.size());
    for (std::size_t i = 0; i < each.size(); i += 7) {
        Bytes chunk;
        std::vector<uint16_t> want;
        for (std::size_t k = i; k < std::min(each.size(), i + 7); ++k) {
            chunk.insert(chunk.end(), each[k].first.begin(), each[k].first.end());
            want.push_back(each[k].second);
        }
        const Outcome o = translate(unicode, set, chunk, plain, 48);
        ASSERT_EQ(o.output, units_of(want)) << charset().label << " chunk at " << i;
    }

    // Single-byte sets: the unmapped bytes are dropped, or substituted.
    if (charset().form == CodeForm::kSingleByte) {
        for (uint32_t b = 1; b < 256; ++b) {
            uint16_t unit;
            if (expect_unit(source, b, asciiCopy, unit)) continue;
            const Outcome dropped = translate(unicode, set, {static_cast<uint8_t>(b)}, plain);
            EXPECT_EQ(dropped.output, Bytes()) << b;
            EXPECT_EQ(dropped.result.flags, XSTXT_XRES_DROPPED) << b;
            const Outcome replaced = translate(unicode, set, {static_cast<uint8_t>(b)}, plain | XSTXT_XLATE_SUBSTITUTE);
            EXPECT_EQ(replaced.output, units_of({u'?'})) << b;
            EXPECT_EQ(replaced.result.flags, XSTXT_XRES_SUBSTITUTED) << b;
        }
    }

    // From Unicode: every unit of the plane, with substitution.  A unit the
    // set holds becomes its code; the others become "?" (a byte order mark
    // disappears).
    std::vector<uint16_t> plane;
    Bytes want;
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        plane.push_back(static_cast<uint16_t>(u));
        if (asciiCopy && ascii_run(u)) {
            want.push_back(static_cast<uint8_t>(u));
            continue;
        }
        auto it = source.fromUnicode.find(static_cast<uint16_t>(u));
        if (it != source.fromUnicode.end()) {
            const Bytes b = code_bytes(it->second);
            want.insert(want.end(), b.begin(), b.end());
        } else if (u != 0xFEFF && u != 0xFFFE) {
            want.push_back('?');
        }
    }
    const Outcome back = translate(set, unicode, units_of(plane), plain | XSTXT_XLATE_SUBSTITUTE);
    ASSERT_EQ(back.status, 0u);
    EXPECT_EQ(back.output, want) << charset().label;
    // The units the set holds, a few at a time.
    std::vector<uint16_t> held;
    for (auto [unit, code] : source.fromUnicode) held.push_back(unit);
    for (std::size_t i = 0; i < held.size(); i += 5) {
        std::vector<uint16_t> chunk(held.begin() + i, held.begin() + std::min(held.size(), i + 5));
        Bytes expect;
        for (uint16_t u : chunk) {
            const Bytes b = asciiCopy && ascii_run(u) ? Bytes{static_cast<uint8_t>(u)} : code_bytes(source.fromUnicode.at(u));
            expect.insert(expect.end(), b.begin(), b.end());
        }
        const Outcome o = translate(set, unicode, units_of(chunk), plain, 40);
        ASSERT_EQ(o.output, expect) << charset().label << " units from " << chunk.front();
    }
}

std::vector<uint16_t> table_sets() {
    std::vector<uint16_t> out;
    for (const Charset &cs : gw::tlbc::charsets())
        if (cs.source != gw::tlbc::Source::kBuiltIn) out.push_back(cs.csid);
    return out;
}

INSTANTIATE_TEST_SUITE_P(EverySet, Differential, ::testing::ValuesIn(table_sets()),
                         [](const ::testing::TestParamInfo<uint16_t> &info) {
                             return std::string(gw::tlbc::find_charset(info.param)->label);
                         });

// Every unit of the plane, Unicode to VMBCS and back, in sessions of a
// single-byte and of a double-byte optimisation group.
class VmbcsRoundTrip : public RealTableXlate, public ::testing::WithParamInterface<std::pair<uint8_t, const char *>> {};

TEST_P(VmbcsRoundTrip, EveryBmpCharacter) {
    xsTXTStrSession *vmbcs = session(256, GetParam().first, GetParam().second);
    xsTXTStrSession *unicode = session(160);
    std::vector<uint16_t> plane;
    for (uint32_t u = 1; u <= 0xFFFF; ++u) plane.push_back(static_cast<uint16_t>(u));
    const Outcome there = translate(vmbcs, unicode, units_of(plane), XSTXT_XLATE_NOTERM);
    ASSERT_EQ(there.status, 0u);
    EXPECT_EQ(there.result.flags, 0u);
    const Outcome back = translate(unicode, vmbcs, there.output, XSTXT_XLATE_NOTERM);
    ASSERT_EQ(back.status, 0u);
    EXPECT_EQ(back.result.flags, 0u);
    EXPECT_EQ(back.output, units_of(plane));
    // One character at a time.
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        const Outcome one = translate(vmbcs, unicode, units_of({static_cast<uint16_t>(u)}), 0);
        ASSERT_EQ(one.status, 0u);
        ASSERT_EQ(one.output.back(), 0) << u;
        Bytes middle(one.output.begin(), one.output.end() - 1);
        const Outcome again = translate(unicode, vmbcs, middle, XSTXT_XLATE_NOTERM);
        ASSERT_EQ(again.output, units_of({static_cast<uint16_t>(u)})) << std::hex << u;
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, VmbcsRoundTrip,
                         ::testing::Values(std::make_pair(uint8_t(1), "USen"), std::make_pair(uint8_t(0x10), "JPja"),
                                           std::make_pair(uint8_t(5), "RUru")));

}  // namespace
}  // namespace tlbtest

#endif
