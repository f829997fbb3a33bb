// Text translation through the character services library: start-up and
// its configuration, the character-set names, and text in real character
// sets moving through streams.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/stream_fixture.h"
#include "data/translate.h"
#include "gwapi.h"
#include "support/temp_dir.h"

using streamtest::Stream;
using streamtest::ucs2;

namespace {

// UTF-16LE bytes of code units.
std::string units(std::initializer_list<uint16_t> list) {
    // Shifting instead of copying memory fixes the byte order on every machine: 0x41F always gives
    // the bytes 1F 04. A character beyond U+FFFF would have to be listed as its two surrogates.
    std::string out;
    for (uint16_t u : list) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

// A session opened the way a client opens it, with extra configuration.
class ConfiguredSession {
public:
    // The install directory is built in the initialiser list and the session opened in the body,
    // so the configuration is in place before GWSessionAlloc looks for it.
    explicit ConfiguredSession(const std::string &configuration) : install_(configuration) {
        status_ = GWSessionAlloc(0);
    }
    // This body runs before the members are destroyed, so the session ends while its install
    // directory still exists. A start that failed has nothing to free.
    ~ConfiguredSession() {
        if (status_ == 0) GWSessionFree();
    }
    GWSTATUS status() const { return status_; }
    const gwtest::InstallDir &install() const { return install_; }

private:
    gwtest::InstallDir install_;
    GWSTATUS status_;
};

// Because the function returns a value it can use only EXPECT, not ASSERT. A wrong status is
// therefore recorded, and the caller still gets whatever bytes the target holds.
std::string convert(const std::string &bytes, uint32_t from, uint32_t to, GWSTATUS expected = 0) {
    Stream source(from, bytes);
    Stream target;
    EXPECT_EQ(GWStreamConvert(target.get(), source.get(), GWCONVF_KEEPDEST, to, nullptr, nullptr),
              expected);
    return target.bytes();
}

// One six-letter word in three sets: 12 bytes in UTF-8, 12 in UCS-2 and 6 in code page 1251.
// Spelled out as bytes, the expected results do not depend on the conversions they check.
const std::string kRussianUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
const std::string kRussianUcs2 = units({0x41F, 0x440, 0x438, 0x432, 0x435, 0x442});
const std::string kRussianCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
// Three characters, taking three bytes each in UTF-8 and two each in UCS-2 and code page 932.
const std::string kJapaneseUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
const std::string kJapaneseUcs2 = units({0x65E5, 0x672C, 0x8A9E});
const std::string kJapaneseCp932 = "\x93\xFA\x96\x7B\x8C\xEA";

constexpr uint32_t kUtf8 = 171, kCp1251 = 81, kCp1252 = 82, kCp932 = 18;

class TranslationTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but googletest still calls TearDown.
    void SetUp() override { ASSERT_EQ(GWSystemInit(0), 0u); }
    void TearDown() override { EXPECT_EQ(GWSystemTerm(), 0u); }
};

TEST_F(TranslationTest, TextNamesGoBothWays) {
    struct Case {
        uint32_t format;
        const char *name;
    };
    // A format maps back to the first name listed with it.
    const Case cases[] = {{18, "IBMCP932"}, {24, "KS"},       {32, "ISO88591"}, {82, "IBMCP1252"},
                          {144, "THAI"},    {160, "UNICODE"}, {171, "UTF8"},    {256, "VMBCS"},
                          {65535, "NATIVE"}, {3718, "IBMCP935X"}};
    // Names and formats are not one to one. The lookups below find 18 under IBMCP942 and 82 under
    // AnSi, yet those formats map back to IBMCP932 and IBMCP1252.
    for (const Case &c : cases) {
        Stream name;
        EXPECT_EQ(GWStreamGetTextName(c.format, name.get()), 0u) << c.format;
        EXPECT_EQ(name.bytes(), c.name);
        EXPECT_EQ(name.s.format, GWSTREAMFMT_NATIVE);
    }
    // The old text is there so that the length of 0 checked at the end shows that a failed lookup
    // empties the output and leaves no stale name in it.
    Stream kept(GWSTREAMFMT_NATIVE, "old");
    EXPECT_EQ(GWStreamGetTextName(0, kept.get()), 12557u);
    // Format 18 has a name, so it is the absent output stream that 12808 reports, not an unknown
    // format.
    EXPECT_EQ(GWStreamGetTextName(18, nullptr), 12808u);
    EXPECT_EQ(GWStreamGetTextName(99, kept.get()), 12557u);
    EXPECT_EQ(kept.s.length, 0u);

    struct Lookup {
        const char *name;
        uint32_t format;
        GWSTATUS status;
    };
    const Lookup lookups[] = {{"iso88591", 32, 0},  {"IBMCP942", 18, 0}, {"AnSi", 82, 0},
                              {"utf8", 171, 0},     {"VICS", 0, 12557},  {"UTF-8", 0, 12557},
                              {"", 0, 12557},       {"iso8859", 0, 12557}};
    // Case is ignored but otherwise the whole name must match: utf8 is found, while UTF-8 with its
    // hyphen and the shortened iso8859 are not.
    for (const Lookup &l : lookups) {
        Stream name(GWSTREAMFMT_VMBCS, l.name);
        // 77 is no expected answer, so the rows that fail also prove that the format is set to 0
        // and not left alone.
        uint32_t format = 77;
        EXPECT_EQ(GWStreamGetTextFormat(name.get(), &format), l.status) << l.name;
        EXPECT_EQ(format, l.format) << l.name;
    }
    // A name in UCS-2 is read as well.
    Stream wide(GWSTREAMFMT_UNICODE, ucs2("IbmCp1251"));
    uint32_t format = 0;
    EXPECT_EQ(GWStreamGetTextFormat(wide.get(), &format), 0u);
    EXPECT_EQ(format, 81u);
    // The variable still holds 81 from the lookup above, so the 0 below shows that a null name
    // resets it too.
    EXPECT_EQ(GWStreamGetTextFormat(nullptr, &format), 12557u);
    EXPECT_EQ(format, 0u);
}

TEST_F(TranslationTest, CyrillicAndJapaneseMoveBetweenSets) {
    EXPECT_EQ(convert(kRussianUtf8, kUtf8, GWSTREAMFMT_UNICODE), kRussianUcs2);
    EXPECT_EQ(convert(kRussianUcs2, GWSTREAMFMT_UNICODE, kCp1251), kRussianCp1251);
    EXPECT_EQ(convert(kJapaneseCp932, kCp932, GWSTREAMFMT_UNICODE), kJapaneseUcs2);
    EXPECT_EQ(convert(kJapaneseUcs2, GWSTREAMFMT_UNICODE, kUtf8), kJapaneseUtf8);
    // The inequality shows that the VMBCS bytes really differ from the UTF-8 ones; without it, a
    // conversion that copied its input would pass the round trip. Going to UCS-2 by way of VMBCS
    // must also give the same as going there directly.
    for (const std::string &text : {kRussianUtf8, kJapaneseUtf8}) {
        const std::string vmbcs = convert(text, kUtf8, GWSTREAMFMT_VMBCS);
        EXPECT_NE(vmbcs, text);
        EXPECT_EQ(convert(vmbcs, GWSTREAMFMT_VMBCS, kUtf8), text);
        EXPECT_EQ(convert(vmbcs, GWSTREAMFMT_VMBCS, GWSTREAMFMT_UNICODE),
                  convert(text, kUtf8, GWSTREAMFMT_UNICODE));
    }
    // A character the target set lacks becomes the substitution character.
    EXPECT_EQ(convert(kJapaneseUtf8, kUtf8, kCp1251), "???");
}

TEST_F(TranslationTest, MeasuringATerminatedText) {
    Stream wide;
    // A length of 0xFFFFFFFF makes GWStreamSet measure the text itself. UCS-2 ends at a zero code
    // unit, hence the two zero bytes, while c_str() supplies the single one UTF-8 needs. The
    // terminator does not become part of the stream.
    const std::string text = kJapaneseUcs2 + std::string(2, '\0');
    EXPECT_EQ(GWStreamSet(wide.get(), GWSTREAMFMT_UNICODE, text.data(), 0xFFFFFFFFu), 0u);
    EXPECT_EQ(wide.bytes(), kJapaneseUcs2);
    Stream utf8;
    EXPECT_EQ(GWStreamSet(utf8.get(), kUtf8, kRussianUtf8.c_str(), 0xFFFFFFFFu), 0u);
    EXPECT_EQ(utf8.bytes(), kRussianUtf8);
}

TEST_F(TranslationTest, TruncationOfATranslatedText) {
    Stream source(GWSTREAMFMT_UNICODE, kJapaneseUcs2);
    Stream strict;
    // The two targets are created alike except for GWSTREAMF_TRUNCATE. Without the flag a text
    // that does not fit fails with 12801; with it the conversion succeeds and keeps the part that
    // fits.
    ASSERT_EQ(GWStreamCreate(strict.get(), 4, 0, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(GWStreamConvert(strict.get(), source.get(), GWCONVF_KEEPDEST, GWSTREAMFMT_VMBCS,
                              nullptr, nullptr),
              12801u);
    Stream cut;
    ASSERT_EQ(GWStreamCreate(cut.get(), 4, GWSTREAMF_TRUNCATE, GWSTREAMFMT_VMBCS), 0u);
    EXPECT_EQ(GWStreamConvert(cut.get(), source.get(), GWCONVF_KEEPDEST, GWSTREAMFMT_VMBCS, nullptr,
                              nullptr),
              0u);
    const std::string whole = convert(kJapaneseUcs2, GWSTREAMFMT_UNICODE, GWSTREAMFMT_VMBCS);
    // Guards the comparison below: only if the full text is longer than three bytes does its
    // three-byte prefix prove a cut.
    ASSERT_GE(whole.size(), 4u);
    // Whole characters only: the first (group byte and two bytes) fits.
    EXPECT_EQ(cut.bytes(), whole.substr(0, 3));
    EXPECT_EQ(cut.s.format, GWSTREAMFMT_VMBCS);
}

TEST_F(TranslationTest, ComparisonAndCaseBeyondAscii) {
    Stream upper(kUtf8, "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2");  // ПРИВЕТ
    Stream lower(kUtf8, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");  // привет
    GWINT order = 9;
    EXPECT_EQ(GWStreamCompare(upper.get(), lower.get(), &order), 0u);
    EXPECT_NE(order, 0);
    // The flag on one of the two streams is enough to make the comparison ignore case.
    ASSERT_EQ(GWStreamSetFlags(upper.get(), GWSTREAMF_NOCASE), 0u);
    EXPECT_EQ(GWStreamCompare(upper.get(), lower.get(), &order), 0u);
    EXPECT_EQ(order, 0);
    // Different letters stay different under NOCASE, in either set.
    Stream other(GWSTREAMFMT_UNICODE, units({0x43F, 0x440, 0x438, 0x432, 0x435, 0x434}));
    EXPECT_EQ(GWStreamCompare(upper.get(), other.get(), &order), 0u);
    EXPECT_NE(order, 0);

    Stream changed;
    EXPECT_EQ(GWStreamCase(changed.get(), lower.get(), GWCASE_UPPER, nullptr, nullptr), 0u);
    EXPECT_EQ(changed.bytes(), "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2");
    EXPECT_EQ(changed.s.format, kUtf8);
}

TEST(TranslationStartup, NativeTextOverridesThePlatformSet) {
    ConfiguredSession session("NativeText=utf8\n");
    ASSERT_EQ(session.status(), 0u);
    EXPECT_EQ(gw::native_format(), kUtf8);
    // The source is labelled only as native, so the six expected characters appear only if the
    // configured set was used. A single-byte set would read the 12 bytes as 12 characters.
    EXPECT_EQ(convert(kRussianUtf8, GWSTREAMFMT_NATIVE, GWSTREAMFMT_UNICODE), kRussianUcs2);
}

TEST(TranslationStartup, NativeTextThatNamesNoSetFails) {
    for (const char *name : {"VICS", "klingon"}) {
        ConfiguredSession session(std::string("NativeText=") + name + "\n");
        EXPECT_EQ(session.status(), 12311u) << name;
        EXPECT_EQ(gw::native_format(), 0u);
        // The runtime stays uninitialised.
        Stream a(GWSTREAMFMT_VMBCS, "a");
        // Filling a stream works without the runtime but comparing does not, so the comparison is
        // what reveals the state through 1546.
        GWINT order = 0;
        EXPECT_EQ(GWStreamCompare(a.get(), a.get(), &order), 1546u);
    }
}

TEST(TranslationStartup, LevelOneTakesOtherSetsAsNative) {
    // The two bytes C3 A9 tell the readings apart: as UTF-8 they are the one character U+00E9, as
    // code page 1252 the two characters U+00C3 and U+00A9. The next test expects the second
    // reading at level 2.
    ConfiguredSession session("NativeText=UTF8\nTranslation=1\n");
    ASSERT_EQ(session.status(), 0u);
    EXPECT_EQ(gw::translation_level(), 1);
    // Text said to be in code page 1252 is read as native (UTF-8) text...
    EXPECT_EQ(convert("\xC3\xA9", kCp1252, GWSTREAMFMT_UNICODE), units({0xE9}));
    // ...while VMBCS and UCS-2 are still translated.
    EXPECT_EQ(convert(kRussianUcs2, GWSTREAMFMT_UNICODE, GWSTREAMFMT_NATIVE), kRussianUtf8);
    const std::string vmbcs = convert(kRussianUcs2, GWSTREAMFMT_UNICODE, GWSTREAMFMT_VMBCS);
    EXPECT_EQ(convert(vmbcs, GWSTREAMFMT_VMBCS, GWSTREAMFMT_UNICODE), kRussianUcs2);
}

TEST(TranslationStartup, LevelOutOfRangeKeepsTheDefault) {
    // A level of 7 does not make the start fail; the session opens and runs at level 2.
    ConfiguredSession session("NativeText=UTF8\nTranslation=7\n");
    ASSERT_EQ(session.status(), 0u);
    EXPECT_EQ(gw::translation_level(), 2);
    EXPECT_EQ(convert("\xC3\xA9", kCp1252, GWSTREAMFMT_UNICODE), units({0xC3, 0xA9}));
}

// A library in the install directory comes before the program's own, but
// only one that exports xsTXTInit counts; one without the other entry
// points is refused.
TEST(TranslationStartup, CandidateLibrariesInTheInstallDirectory) {
    const char *fixtures = std::getenv("GW_TEST_FIXTURES");
    // Must be fatal, since building a std::string from a null pointer below would be undefined.
    ASSERT_NE(fixtures, nullptr);
    gwtest::InstallDir install;
    namespace fs = std::filesystem;
    fs::copy_file(std::string(fixtures) + "/sample_library.so", install.file("ntollis.so"));
    ASSERT_EQ(GWSessionAlloc(0), 0u);  // not a translation library: passed over
    // The session has to end here so that the next GWSessionAlloc searches the directory again and
    // meets the second library.
    EXPECT_EQ(GWSessionFree(), 0u);
    fs::copy_file(std::string(fixtures) + "/translation_stub.so", install.file("nlsxstxt.so"));
    // No GWSessionFree follows, because this start fails and leaves the native format at 0.
    EXPECT_EQ(GWSessionAlloc(0), 12332u);
    EXPECT_EQ(gw::native_format(), 0u);
}

}  // namespace

namespace {

// Sessions for other character sets are opened on first use from whatever
// thread asks, and found later without the lock.
TEST(TranslationThreads, SessionsOpenedFromManyThreads) {
    // The runtime is started once before any thread exists and ended only after all have been
    // joined.
    ASSERT_EQ(GWSystemInit(0), 0u);
    const uint32_t sets[] = {kCp1251, kCp1252, kCp932, 80, 83, 84, 32, 36};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run.
        // The rest is captured by reference and outlives them thanks to the joins.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Neighbouring threads are one set apart: thread 0 asks in round 1 for the set
                // thread 1 asked for in round 0. First uses of a set by different threads thus
                // fall close together, and 50 rounds repeat each set after it has been opened.
                const uint32_t set = sets[(t + round) % 8];
                Stream source(GWSTREAMFMT_UNICODE, ucs2("abc")), target;
                if (GWStreamConvert(target.get(), source.get(), 0, set, nullptr, nullptr) != 0 ||
                    target.bytes() != "abc")
                    ++wrong;
            }
        });
    }
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(GWSystemTerm(), 0u);
}

}  // namespace
