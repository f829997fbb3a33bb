// The engine on small hand-made table files: the shift state of the host
// double-byte sets, the descriptor's action when nothing matches, and the
// secondary (class 14) table of the destination.
#include "charsvc_fixture.h"
#include "xlate_chain.h"
#include "xlate_fixture.h"

namespace tlbtest {
namespace {

constexpr uint16_t kHost = 3716;       // IBMCP930X, a host double-byte set
constexpr uint16_t kActionBase = 3500;  // 3500 + action: a table with that action
constexpr uint16_t kWithSecondary = 3600;

void poke(TablePlan &t, std::size_t at, uint8_t value) { t.bodyPokes.push_back({at, value}); }

// A table from Unicode to `csid` with the chain, output kind and action
// given, ASCII runs not copied (so that the chain answers for them too).
TablePlan from_unicode(uint16_t csid, const std::vector<Rec> &chain, uint8_t kind, uint8_t action) {
    TablePlan t = Builder::translation(kRowUnicode, kCsidUnicode, csid);
    t.chain = chain_bytes(chain);
    poke(t, th::kForwardDescriptor + desc::kOutputKind, kind);
    poke(t, th::kForwardDescriptor + desc::kAction, action);
    poke(t, th::kNoAsciiCopy, th::kFlagNoAsciiCopy);
    return t;
}

Rec range(uint8_t type, uint32_t low, uint32_t high, uint8_t entryByte, Bytes data) {
    Rec r;
    r.type = type;
    r.low = low;
    r.high = high;
    r.entryByte = entryByte;
    r.data = std::move(data);
    return r;
}

class XlateTables : public TableFileTest {
protected:
    void SetUp() override {
        Builder b;
        b.add_pivots();
        // 'A' 'B' single bytes, 'C' a double-byte pair; U+0100 a pair from a
        // sorted list, U+0200 a single byte; U+03xx a constant pair.
        b.add(from_unicode(kHost,
                           {range(kArray, 0x41, 0x43, 2, {'a', 0, 'b', 0, 0x42, 0x43}),
                            sorted_list({{0x100, {0x45, 0x46}}, {0x200, {'z', 0}}}, 2),
                            range(kConstant, 0x300, 0x3FF, 2, {0x50, 0x51})},
                           0x25, 0));
        for (uint8_t action = 0; action <= 7; ++action)
            b.add(from_unicode(kActionBase + action, {range(kConstant, 0x41, 0x5A, 1, {'x'})}, 1, action));
        b.add(from_unicode(kWithSecondary, {range(kConstant, 0x41, 0x41, 1, {'a'})}, 1, 0));
        // The secondary table: class 14, row 2, for Unicode sources.
        TablePlan secondary = Builder::of_class(kRowOther, cls::kSecondary, kCsidUnicode);
        secondary.chain = chain_bytes({range(kArray, 0x4E00, 0x4E01, 1, {'S', 'T'})});
        poke(secondary, th::kDescriptor + desc::kOutputKind, 1);
        b.add(secondary);
        ASSERT_EQ(load(b), 0u);
    }
    void TearDown() override {
        for (xsTXTStrSession *s : sessions_) xsTXTCloseStrSession(s);
        TableFileTest::TearDown();
    }
    xsTXTStrSession *open_csid(uint16_t csid) {
        xsTXTStrSession *s = nullptr;
        EXPECT_EQ(open(s, csid), 0u) << csid;
        sessions_.push_back(s);
        return s;
    }
    std::vector<xsTXTStrSession *> sessions_;
};

TEST_F(XlateTables, HostDoubleByteSetsShiftOutAndIn) {
    xsTXTStrSession *unicode = open_csid(kCsidUnicode), *host = open_csid(kHost);
    struct Case {
        std::vector<uint16_t> text;
        Bytes output;
    };
    const Case cases[] = {
        {{0x41, 0x42, 0x43, 0x100, 0x200, 0x300, 0x41},
         {'a', 'b', 0x0E, 0x42, 0x43, 0x45, 0x46, 0x0F, 'z', 0x0E, 0x50, 0x51, 0x0F, 'a', 0}},
        // Ending in double-byte state: shift in before the terminator.
        {{0x41, 0x300}, {'a', 0x0E, 0x50, 0x51, 0x0F, 0}},
        // Starting with a double-byte character.
        {{0x3FF, 0x41}, {0x0E, 0x50, 0x51, 0x0F, 'a', 0}},
        {{0x41}, {'a', 0}},
    };
    for (const Case &c : cases) {
        const Outcome o = translate(host, unicode, units_of(c.text), 0);
        ASSERT_EQ(o.status, 0u);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.result.charsRead, c.text.size());
    }
}

TEST_F(XlateTables, ActionWhenNothingMatches) {
    xsTXTStrSession *unicode = open_csid(kCsidUnicode);
    struct Case {
        uint8_t action;
        Bytes output;  // for "A", U+3000, "B"
        uint32_t flags;
    };
    const Case cases[] = {
        {0, {'x', 'x'}, XSTXT_XRES_DROPPED},
        {1, {'x', 0x00, 0x30, 'x'}, 0},  // the source character's own bytes
        {2, {'x', 0, 0, 'x'}, 0},
        {3, {'x', 1, 0, 'x'}, 0},
        {4, {'x', 0, 'x'}, 0},
        {5, {'x', 0, 0, 'x'}, 0},
        {6, {'x', 0, 0, 0, 0, 'x'}, 0},
        {7, {'x', 'x'}, XSTXT_XRES_DROPPED},
    };
    for (const Case &c : cases) {
        xsTXTStrSession *set = open_csid(static_cast<uint16_t>(kActionBase + c.action));
        const Outcome o = translate(set, unicode, units_of({'A', 0x3000, 'B'}), XSTXT_XLATE_NOTERM);
        ASSERT_EQ(o.status, 0u);
        EXPECT_EQ(o.output, c.output) << "action " << int(c.action);
        EXPECT_EQ(o.result.flags, c.flags) << "action " << int(c.action);
    }
}

TEST_F(XlateTables, SecondaryTableTakesWhatTheMainTableCannot) {
    xsTXTStrSession *unicode = open_csid(kCsidUnicode), *set = open_csid(kWithSecondary);
    Outcome o = translate(set, unicode, units_of({'A', 0x4E00, 0x4E01, 0x4E02}), XSTXT_XLATE_NOTERM | XSTXT_XLATE_SUBSTITUTE);
    ASSERT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, bytes_of("aST?"));
    EXPECT_EQ(o.result.flags, XSTXT_XRES_SECONDARY | XSTXT_XRES_SUBSTITUTED);
    o = translate(set, unicode, units_of({'A', 0x4E01}), XSTXT_XLATE_NOTERM);
    EXPECT_EQ(o.output, bytes_of("aT"));
    EXPECT_EQ(o.result.flags, XSTXT_XRES_SECONDARY);
}

TEST_F(XlateTables, TheDescriptorsLargestOutputMustFit) {
    // The host table's descriptor says a character may take 5 bytes: with 4
    // left a one-byte character is not written.
    xsTXTStrSession *unicode = open_csid(kCsidUnicode), *host = open_csid(kHost);
    Outcome o = translate(host, unicode, units_of({0x41}), XSTXT_XLATE_NOTERM, 4);
    EXPECT_EQ(o.status, 0u);
    EXPECT_EQ(o.output, Bytes());
    EXPECT_EQ(o.result.flags, XSTXT_XRES_TRUNCATED);
    o = translate(host, unicode, units_of({0x41}), XSTXT_XLATE_NOTERM, 5);
    EXPECT_EQ(o.output, bytes_of("a"));
    EXPECT_EQ(o.result.flags, 0u);
}

}  // namespace
}  // namespace tlbtest
