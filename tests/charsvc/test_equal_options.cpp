// The collation comparison against small hand-built class 4 tables: the
// comparison bytes of the header, the direct word array and the lookup,
// the skip flags, and a collation module.
#include <map>
#include <string>

#include "charsvc_fixture.h"
#include "session.h"

namespace tlbtest {
namespace {

constexpr uint32_t kLookupCodes = 0x102;  // the lookup covers codes 0 .. 0x101

struct Collation {
    std::map<std::size_t, uint8_t> header;     // comparison bytes 89-103
    std::map<uint32_t, uint32_t> direct;       // direct words (others: code << 16)
    std::map<uint32_t, uint32_t> lookedUp;     // lookup words (others: code << 16)
};

// A class 4 body for the Unicode row: the 256 direct words at 128, then one
// array record of 32-bit words over codes 0 .. 0x101.
TablePlan collation_table(const Collation &c) {
    TablePlan t = Builder::of_class(kRowUnicode, cls::kCollation, kCsidUnicode);
    std::vector<uint8_t> body(th::kCollationWords + th::kCollationWordsSize, 0);
    for (uint32_t code = 0; code < 256; ++code) {
        const auto found = c.direct.find(code);
        wr32(&body[th::kCollationWords + 4 * code], found != c.direct.end() ? found->second : code << 16);
    }
    for (const auto &[at, value] : c.header) body[at] = value;
    std::vector<uint8_t> record(rr::kSize, 0);
    record[rr::kType] = kArray;
    record[rr::kEntry] = fmt::kWord32;
    wr32(&record[rr::kData], rr::kSize);
    wr32(&record[rr::kLow], 0);
    wr32(&record[rr::kHigh], kLookupCodes - 1);
    for (uint32_t code = 0; code < kLookupCodes; ++code) {
        const auto found = c.lookedUp.find(code);
        uint8_t word[4];
        wr32(word, found != c.lookedUp.end() ? found->second : code << 16);
        record.insert(record.end(), word, word + 4);
    }
    const std::size_t chainAt = body.size();
    body.insert(body.end(), record.begin(), record.end());
    wr16(&body[th::kFirstRecord], static_cast<uint16_t>(chainAt - th::kDescriptor));
    // The builder writes the header itself; the rest of the body is ours.
    t.tail.assign(body.begin() + th::kRecordSize, body.end());
    for (std::size_t i = th::kCompare; i < th::kRecordSize; ++i)
        if (i < th::kSecondName || i >= th::kCollationWords || i == th::kFirstRecord || i == th::kFirstRecord + 1)
            t.bodyPokes.push_back({i, body[i]});
    return t;
}

// Header bytes like the compiler's: case bits 0x1 and 0x2, accent 0x2000,
// width 0x1000, M3 and M4 0x8000 and 0x4000, primary weight in the high half.
std::map<std::size_t, uint8_t> header(uint8_t flags, uint8_t extra = 0, uint8_t japanese = 0, uint8_t boundB = 0) {
    return {{cmp::kBitM1, 1},  {cmp::kBitM2, 2},   {cmp::kFlags, flags},         {cmp::kBitM3, 16},
            {cmp::kBitM4, 15}, {cmp::kBitM5, 14},  {cmp::kBitM6, 13},            {cmp::kM7ShiftLeft, 16},
            {cmp::kBoundB, boundB}, {cmp::kExtraGroups, extra}, {cmp::kJapaneseGroup, japanese}};
}

struct Case {
    uint32_t flags;
    std::u16string first, second;
    int expected;
};

class EqualOptions : public TableFileTest {
protected:
    xsTXTStrSession *session_ = nullptr;
    void TearDown() override {
        xsTXTCloseStrSession(session_);
        TableFileTest::TearDown();
    }
    void open_with(const Collation &c, const char *locale = "USen", bool class5 = false) {
        Builder b;
        b.add_pivots().add(collation_table(c));
        if (class5) b.add(Builder::of_class(kRowUnicode, 5, kCsidUnicode));
        ASSERT_EQ(load(b), 0u);
        ASSERT_EQ(open(session_, kCsidUnicode, 1, locale), 0u);
    }
    void check(const std::vector<Case> &cases) {
        for (const Case &c : cases) {
            int16_t r = 99;
            ASSERT_EQ(xsTXTEqual(session_, c.first.c_str(), c.second.c_str(), c.flags, &r), 0u);
            EXPECT_EQ(r, c.expected) << "flags " << c.flags << " case #" << (&c - cases.data());
        }
    }
};

TEST_F(EqualOptions, MasksFromTheHeader) {
    Collation c;
    c.header = header(0x5, 0x40, 0x80);
    c.direct = {{'a', 0x00410001}, {'A', 0x00410002}, {'b', 0x00420001},
                {'x', 0x00410041}, {'j', 0x00410081}, {'q', 0x00410002 | 0x3C}};
    c.lookedUp = {{0x100, 0x00410001}, {0x101, 0x00420002}};
    open_with(c);
    check({
        {0x0, u"a", u"\u0100", 0},   // a character above 255 through the lookup
        {0x0, u"b", u"\u0101", -1},
        {0x1, u"b", u"\u0101", 0},
        {0x0, u"a", u"x", -1},       // bit 0x40 is an extra group (byte 102)
        {0x20, u"a", u"x", 0},       // 0x20 starts the mask without CEXTRA = 0x40 | 3
        {0x4, u"a", u"x", 0},        // CALL does not hold 0x40
        {0x4, u"A", u"q", -1},       // ... but holds E2 = 60 (byte 102 is set)
        {0x80, u"a", u"j", -1},      // the Japanese group counts outside JPja
    });
}

TEST_F(EqualOptions, JapaneseGroupOnlyForJPja) {
    Collation c;
    c.header = header(0x1, 0, 0x80);
    c.direct = {{'a', 0x00410001}, {'j', 0x00410081}};
    open_with(c, "JPja");
    check({{0x80, u"a", u"j", 0}, {0x0, u"a", u"j", -1}});
}

TEST_F(EqualOptions, SkipFlagsWhenTheTableAllowsThem) {
    Collation c;
    c.header = header(0x5);
    c.direct = {{'w', 0x00771000}, {'k', 0x006B2000}};
    open_with(c);
    check({
        {0x0, u"awb", u"ab", 1},
        {0x200, u"awb", u"ab", 0},
        {0x200, u"ab", u"abww", 0},   // nothing but skipped characters left: equal
        {0x200, u"abk", u"ab", 1},
        {0x400, u"akb", u"ab", 0},
        {0x600, u"wakwb", u"ab", 0},
        {0x40, u"a-b c", u"abc", 0},
    });
}

TEST_F(EqualOptions, SkipFlagsIgnoredWithoutTheTablesConsent) {
    Collation c;
    c.header = header(0x1);
    c.direct = {{'w', 0x00771000}};
    open_with(c);
    check({{0x200, u"awb", u"ab", 1}});
}

TEST_F(EqualOptions, DigitsMoveUpByBoundB) {
    Collation c;
    c.header = header(0x1, 0, 0, 0x20);  // bound B 0x20000000
    c.direct = {{'1', 0x31000000}, {'z', 0x50000000}};
    open_with(c);
    check({{0x0, u"1", u"z", -1}, {0x8, u"1", u"z", 1}});
}

TEST_F(EqualOptions, WordsWithM3OrM4GoThroughTheLookupWhenTheyCount) {
    Collation c;
    c.header = header(0x0);  // M3 and M4 not ignored...
    c.direct = {{'m', 0x00418000}, {'c', 0x00430000}};
    c.lookedUp = {{'m', 0x00430000}};
    open_with(c, "USen", true);  // ... and the session has a class 5 table
    check({{0x0, u"m", u"c", 0}});
}

TEST_F(EqualOptions, WithoutAClass5Or16TableM3AndM4AreIgnored) {
    Collation c;
    c.header = header(0x0);
    c.direct = {{'m', 0x00418000}, {'n', 0x00414000}, {'c', 0x00430000}};
    c.lookedUp = {{'m', 0x00430000}};
    open_with(c);
    check({{0x0, u"m", u"c", -1}, {0x0, u"m", u"n", 0}});
}

TEST_F(EqualOptions, NoDirectArray) {
    Collation c;
    c.header = header(0x3);
    c.direct = {{'a', 0xFFFFFFFF}, {'b', 0}};
    c.lookedUp = {{'a', 0x00410001}, {'b', 0x00420001}, {0x100, 0x00410001}};
    open_with(c);
    check({{0x0, u"a", u"\u0100", 0}, {0x0, u"a", u"b", -1}, {0x1, u"ab", u"\u0100b", 0}});
}

// --- A collation module in place of the comparison.

struct ModuleCall {
    int calls = 0;
    uint32_t mask = 0, flags = 0, mode = 99;
    int32_t firstLength = 0, secondLength = 0;
    uintptr_t argument1 = 1, argument2 = 1;
};
ModuleCall g_call;

XSTXTSTATUS collation_module(xsTXTStrSession *session, const void *first, const void *second,
                             xsTXTCollationMasks *masks, int32_t firstLength, int32_t secondLength, int16_t *result,
                             xsTXTEqualFunction fallback, uint32_t *flags, uint32_t mode, uintptr_t argument1,
                             uintptr_t argument2) {
    ++g_call.calls;
    g_call.mask = masks->mask;
    g_call.flags = *flags;
    g_call.mode = mode;
    g_call.firstLength = firstLength;
    g_call.secondLength = secondLength;
    g_call.argument1 = argument1;
    g_call.argument2 = argument2;
    const XSTXTSTATUS status = fallback(session, first, second, firstLength, secondLength, *flags, result);
    *result = static_cast<int16_t>(-*result);  // a collation of its own: the reverse order
    return status;
}

TEST_F(EqualOptions, ACollationModuleComparesInstead) {
    Collation c;
    c.header = header(0x1);
    open_with(c);
    xs::Binding::Routines &routines = session_->binding.kinds[xs::kind_index(cls::kCollation)];
    routines.main = reinterpret_cast<xsTXTModuleMain>(reinterpret_cast<void (*)()>(collation_module));
    g_call = ModuleCall();
    int16_t r = 0;
    ASSERT_EQ(xsTXTnEqual(session_, u"ab", u"ac", 2, -1, 0x1, &r), 0u);
    EXPECT_EQ(r, 1) << "the module's answer";
    EXPECT_EQ(g_call.calls, 1);
    EXPECT_EQ(g_call.mask, ~0x3u & ~0xC000u) << "the mask narrowed by flag 1 and the ignored M3 and M4";
    EXPECT_EQ(g_call.flags, 0x8001u);
    EXPECT_EQ(g_call.mode, 0u);
    EXPECT_EQ(g_call.firstLength, 2);
    EXPECT_EQ(g_call.secondLength, -1);
    EXPECT_EQ(g_call.argument1, 0u);
    EXPECT_EQ(g_call.argument2, 0u);
    // Flag 0x8000: the library's own comparison.
    ASSERT_EQ(xsTXTEqual(session_, u"ab", u"ac", 0x8000, &r), 0u);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(g_call.calls, 1);
    routines.main = nullptr;
}

// --- Sessions without a class 4 table.

TEST_F(TableFileTest, EqualWithoutACollationTable) {
    ASSERT_EQ(load(Builder().add_pivots()), 0u);
    xsTXTStrSession *unicode = nullptr, *bytes = nullptr;
    ASSERT_EQ(open(unicode, kCsidUnicode), 0u);
    ASSERT_EQ(open(bytes, 9), 0u);
    int16_t r = 99;
    EXPECT_EQ(xsTXTEqual(unicode, u"ABC", u"abc", 0x1, &r), 0u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(xsTXTEqual(unicode, u"ABC", u"abc", 0x0, &r), 0u);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(xsTXTEqual(unicode, u"abc", u"abd", 0x1, &r), 0u);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(xsTXTEqual(unicode, u"\u4E00", u"A", 0x1, &r), 0u);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(xsTXTEqual(bytes, "ABC", "abc", 0x1, &r), 0u);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(xsTXTEqual(bytes, "ABC", "abd", 0x1, &r), 0u);
    EXPECT_EQ(r, -1);
    xsTXTCloseStrSession(unicode);
    xsTXTCloseStrSession(bytes);
}

}  // namespace
}  // namespace tlbtest
