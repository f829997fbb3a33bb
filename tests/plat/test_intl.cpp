/*
 * Checks the regional settings record: where its fields come from, how it is replaced, and what
 * the time zone, date and character-set calls report. Most tests first choose a source, through
 * environment variables, the mode flags or an ini file, then load, then compare each text field
 * along with its stored length. The order matters because the record is built when it is loaded or
 * set, so a later change of the environment shows only after another load. GWCharInfo is the
 * exception: it follows the locale variables at each call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <string>

#include "gwapi.h"
#include "plat/groupware_fixture.h"
#include "plat/plat_state.h"
#include "support/temp_dir.h"

// glibc's newlocale keeps its copy of LOCPATH (set by the test that compiles
// a locale) for good; the leak checker of sanitizer builds is told so.
extern "C" const char *__lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// Environment, mode flags and the loaded record belong to the whole process, so SetUp puts the
// first two into a known state and TearDown drops the record. Without that, one test's settings
// would decide the next one's results.
class IntlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A locale inherited from the shell would replace the expected C defaults. LOCPATH is in
        // the list because compile_locale sets it and does not restore it.
        for (const char *variable : {"LANG", "LC_ALL", "LC_CTYPE", "LC_TIME", "LC_NUMERIC",
                                     "LC_MONETARY", "LOCPATH"})
            unsetenv(variable);
        setenv("TZ", "UTC0", 1);
        gw::plat().flags = 0;
    }
    void TearDown() override { gw::intl_free(); }

    // Loads the record afresh and returns it by reference. If there is none, the static zeroed
    // record stands in, so the caller's comparisons fail instead of dereferencing null. It is
    // static because the reference outlives the call. Take a new reference after each load.
    static const GWINTLFORMAT &loaded() {
        EXPECT_EQ(gw::intl_load(), 0u);
        const GWINTLFORMAT *record = GWPlatGetIntlFormat();
        static const GWINTLFORMAT none{};
        return record ? *record : none;
    }
};

// A text field and its length together.
::testing::AssertionResult HasText(const char *text, uint32_t length, const char *expected) {
    // The text is compared before the length, so a right text with a stale length gets its own
    // message. strcmp needs a terminator, which a field cut to its capacity must therefore still
    // have.
    if (std::strcmp(text, expected) != 0)
        return ::testing::AssertionFailure() << "text \"" << text << "\", expected \"" << expected << "\"";
    if (length != std::strlen(expected))
        return ::testing::AssertionFailure() << "length " << length << " for \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

TEST_F(IntlTest, DefaultsInTheCLocale) {
    // Nothing is loaded on demand: the getter answers null until a load or set has built the
    // record.
    EXPECT_EQ(GWPlatGetIntlFormat(), nullptr);
    const GWINTLFORMAT &r = loaded();
    EXPECT_EQ(r.flags, 0u);  // UTC observes no daylight-saving time
    EXPECT_EQ(r.dateOrder, 1u);
    EXPECT_EQ(r.currencyDigits, 2u);
    EXPECT_EQ(r.timeZone, 0);
    EXPECT_TRUE(HasText(r.amString, r.amLength, "AM"));
    EXPECT_TRUE(HasText(r.pmString, r.pmLength, "PM"));
    EXPECT_TRUE(HasText(r.currencySymbol, r.currencySymbolLength, "$"));
    EXPECT_TRUE(HasText(r.thousandSeparator, r.thousandSeparatorLength, ","));
    EXPECT_TRUE(HasText(r.decimalSeparator, r.decimalSeparatorLength, "."));
    EXPECT_TRUE(HasText(r.dateSeparator, r.dateSeparatorLength, "/"));
    EXPECT_TRUE(HasText(r.timeSeparator, r.timeSeparatorLength, ":"));
}

TEST_F(IntlTest, TimeZoneComesFromTheLocalZone) {
    // Offsets that are not whole hours are packed as minutes * 100 + hours, with the sign on the
    // whole number: 5:45 east gives 45 * 100 + 5 = 4505, stored as -4505. The dst column says that
    // the zone has a daylight-saving rule, not that it applies today, so the expected values hold
    // on whatever date the test runs.
    const struct {
        const char *tz;
        int32_t zone;  // standard time, positive west
        int32_t dst;
    } cases[] = {
        {"UTC0", 0, 0},
        {"EST5EDT,M3.2.0,M11.1.0", 5, 1},
        {"CET-1CEST,M3.5.0,M10.5.0/3", -1, 1},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", -10, 1},  // daylight time around new year
        {"IST-5:30", -3005, 0},
        {"NPT-5:45", -4505, 0},
        {"NST3:30NDT,M3.2.0,M11.1.0", 3003, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        // A null record rebuilds the settings from the environment, so each row replaces the zone
        // of the row before.
        ASSERT_EQ(GWPlatSetIntlFormat(nullptr), 0u);
        // 99 appears in no row, so an output the call leaves untouched fails the comparison.
        int32_t zone = 99, dst = 99;
        EXPECT_EQ(GWPlatGetTimeZone(&zone, &dst), 0u);
        EXPECT_EQ(zone, c.zone);
        EXPECT_EQ(dst, c.dst);
        EXPECT_EQ((GWPlatGetIntlFormat()->flags & GWINTLF_DST) != 0, c.dst != 0);
    }
}

TEST_F(IntlTest, TimeZoneWithoutSettingsAnswers533AndZeros) {
    // The outputs start nonzero to show that the failing call writes zeros instead of leaving them
    // alone.
    int32_t zone = 7, dst = 7;
    EXPECT_EQ(GWPlatGetTimeZone(&zone, &dst), 533u);
    EXPECT_EQ(zone, 0);
    EXPECT_EQ(dst, 0);
    EXPECT_EQ(GWPlatGetTimeZone(nullptr, nullptr), 533u);
}

TEST_F(IntlTest, SetRecordReplacesTheSettingsAndRecomputesLengths) {
    GWINTLFORMAT mine{};
    mine.flags = GWINTLF_24HOUR;
    mine.dateOrder = 3;
    mine.currencyDigits = 0;
    mine.timeZone = -100;
    std::strcpy(mine.amString, "vorm.");
    // A wrong length on purpose: the stored one must be counted from the text, 5 for "vorm.".
    mine.amLength = 99;
    // The whole array is filled, leaving no terminator. The stored copy must end by itself, after
    // ten characters.
    std::memset(mine.pmString, 'p', sizeof mine.pmString);  // unterminated
    std::strcpy(mine.currencySymbol, "EUR");
    std::strcpy(mine.decimalSeparator, ",");
    ASSERT_EQ(GWPlatSetIntlFormat(&mine), 0u);

    const GWINTLFORMAT *r = GWPlatGetIntlFormat();
    ASSERT_NE(r, nullptr);
    // The settings are a copy, so the caller's record may go out of scope afterwards.
    ASSERT_NE(r, &mine);
    EXPECT_EQ(r->flags, GWINTLF_24HOUR);
    EXPECT_EQ(r->dateOrder, 3u);
    EXPECT_EQ(r->timeZone, -100);
    EXPECT_TRUE(HasText(r->amString, r->amLength, "vorm."));
    EXPECT_TRUE(HasText(r->pmString, r->pmLength, "pppppppppp"));
    EXPECT_TRUE(HasText(r->currencySymbol, r->currencySymbolLength, "EUR"));
    // A field left empty in the given record stays empty; setting a record does not fill in
    // defaults as loading does.
    EXPECT_TRUE(HasText(r->thousandSeparator, r->thousandSeparatorLength, ""));
    EXPECT_TRUE(HasText(r->decimalSeparator, r->decimalSeparatorLength, ","));

    // Handing the record back to itself is harmless.
    ASSERT_EQ(GWPlatSetIntlFormat(GWPlatGetIntlFormat()), 0u);
    EXPECT_TRUE(HasText(GWPlatGetIntlFormat()->amString, GWPlatGetIntlFormat()->amLength, "vorm."));

    int32_t zone = 0, dst = 1;
    EXPECT_EQ(GWPlatGetTimeZone(&zone, &dst), 0u);
    EXPECT_EQ(zone, -100);
    // The given flags hold no GWINTLF_DST, so the 1 in dst must be overwritten with 0.
    EXPECT_EQ(dst, 0);
}

TEST_F(IntlTest, ExplicitFileOverridesFieldsItNames) {
    gwtest::TempDir dir;
    // The same key stands in two sections, and only the value under [VeskoConnector] may count.
    // Keys missing from that section, such as one for the decimal separator, leave the default in
    // place.
    dir.write("site.ini",
              "[Configuration]\nAMString=ignored\n"
              "[VeskoConnector]\nIntlFlags=24\nDateOrder=3\nCurrDigits=none\nTimeZone=-3005\n"
              "AMString=morning\nPMString=afternoon-and-evening\nCurrencySymbol=CHF\n"
              "ThousandDelim='\nTimeDelim=.\n");
    gw::plat().flags = GWPLAT_EXPLICIT | GWPLAT_SECTION;
    gw::plat().explicitFile = dir.file("site.ini");
    const GWINTLFORMAT &r = loaded();
    EXPECT_EQ(r.flags, 24u);
    EXPECT_EQ(r.dateOrder, 3u);
    EXPECT_EQ(r.currencyDigits, 2u);  // no number: default stays
    EXPECT_EQ(r.timeZone, -3005);
    EXPECT_TRUE(HasText(r.amString, r.amLength, "morning"));
    // The value has 21 characters and is cut to the ten that the field keeps.
    EXPECT_TRUE(HasText(r.pmString, r.pmLength, "afternoon-"));
    EXPECT_TRUE(HasText(r.currencySymbol, r.currencySymbolLength, "CHF"));
    EXPECT_TRUE(HasText(r.thousandSeparator, r.thousandSeparatorLength, "'"));
    EXPECT_TRUE(HasText(r.decimalSeparator, r.decimalSeparatorLength, "."));
    EXPECT_TRUE(HasText(r.dateSeparator, r.dateSeparatorLength, "/"));
    EXPECT_TRUE(HasText(r.timeSeparator, r.timeSeparatorLength, "."));
}

TEST_F(IntlTest, GroupwareRecordIsDecoded) {
    ASSERT_NE(load_groupware_fixture(), nullptr);
    gw::plat().flags = GWPLAT_GROUPWARE;
    const GWINTLFORMAT &r = loaded();
    // TZ is still UTC0, which has no daylight-saving time, so this flag can come only from the
    // groupware record. The other expected values differ from the defaults too, so a silent
    // fallback would be noticed.
    EXPECT_EQ(r.flags, 0x1u | GWINTLF_24HOUR | GWINTLF_DST);
    EXPECT_EQ(r.dateOrder, 2u);
    EXPECT_EQ(r.currencyDigits, 3u);
    EXPECT_EQ(r.timeZone, -3005);
    EXPECT_TRUE(HasText(r.amString, r.amLength, "vm"));
    EXPECT_TRUE(HasText(r.pmString, r.pmLength, "nm"));
    EXPECT_TRUE(HasText(r.currencySymbol, r.currencySymbolLength, "Kr"));
    EXPECT_TRUE(HasText(r.thousandSeparator, r.thousandSeparatorLength, "."));
    EXPECT_TRUE(HasText(r.decimalSeparator, r.decimalSeparatorLength, ","));
    EXPECT_TRUE(HasText(r.dateSeparator, r.dateSeparatorLength, "-"));
    EXPECT_TRUE(HasText(r.timeSeparator, r.timeSeparatorLength, "."));
}

TEST_F(IntlTest, ExplicitFileModeDoesNotAskTheGroupwareRuntime) {
    ASSERT_NE(load_groupware_fixture(), nullptr);
    gwtest::TempDir dir;
    dir.write("site.ini", "[VeskoConnector]\nDateOrder=3\n");
    gw::plat().flags = GWPLAT_EXPLICIT | GWPLAT_SECTION;
    gw::plat().explicitFile = dir.file("site.ini");
    const GWINTLFORMAT &r = loaded();
    EXPECT_EQ(r.dateOrder, 3u);
    // The fixture's record says "vm". Getting "AM" for a key the file lacks shows that the
    // fallback went to this machine's defaults.
    EXPECT_TRUE(HasText(r.amString, r.amLength, "AM"));
}

TEST_F(IntlTest, GroupwareModeWithoutTheLibraryUsesThisMachine) {
    // The missing library is no error: loaded() still expects a result of 0.
    gw::plat().flags = GWPLAT_GROUPWARE;
    const GWINTLFORMAT &r = loaded();
    EXPECT_EQ(r.dateOrder, 1u);
    EXPECT_TRUE(HasText(r.amString, r.amLength, "AM"));
}

TEST_F(IntlTest, DatetimeIsTheLocalTimeWithTheRecordsZone) {
    setenv("TZ", "XST-3", 1);  // three hours east, no daylight-saving time
    ASSERT_EQ(gw::intl_load(), 0u);
    GWDATETIMEPARTS parts;
    // A marker value: the call does not fill in the weekday, and the check below expects 99 to
    // survive.
    parts.gwWeekday = 99;
    const time_t before = time(nullptr);
    ASSERT_EQ(GWPlatGetDatetime(&parts), 0u);
    const time_t after = time(nullptr);

    // Turns the parts back into a time_t. The parts carry the full year and months from 1, while
    // struct tm counts from 1900 and from 0.
    struct tm local {};
    local.tm_year = parts.gwYear - 1900;
    local.tm_mon = parts.gwMonth - 1;
    local.tm_mday = parts.gwDay;
    local.tm_hour = parts.gwHour;
    local.tm_min = parts.gwMinute;
    local.tm_sec = parts.gwSecond;
    // timegm takes the fields as UTC, so the three hours east are subtracted: 15:00 local is 12:00
    // UTC. The result must lie between the two clock readings, which allows for a second passing
    // during the call.
    const time_t asUtc = timegm(&local) - 3 * 3600;
    EXPECT_GE(asUtc, before);
    EXPECT_LE(asUtc, after);
    EXPECT_GE(parts.gwHundredth, 0);
    EXPECT_LE(parts.gwHundredth, 99);
    EXPECT_EQ(parts.gwWeekday, 99);
    // The sign is the reverse of the record's timeZone, where a zone three hours east is -3.
    EXPECT_EQ(parts.gwZone, 3);  // public zone: positive east
    EXPECT_EQ(parts.gwDSTInEffect, 0);

    EXPECT_EQ(GWPlatGetDatetime(nullptr), 12301u);
}

TEST_F(IntlTest, CharInfoFollowsTheLocaleNames) {
    // The name's parts are judged separately. An unknown language and territory still give the
    // code page of a known character set (xx_YY.CP1252), and an unknown character set gives 0
    // without losing country and language (pl_PL). The language code needs both halves: de_CH
    // gives DES, not the DEU of de_DE.
    const struct {
        const char *variable;
        const char *name;
        uint32_t codePage;
        int32_t country;
        const char *language;
    } cases[] = {
        {"LANG", "C", 20127, 0, ""},
        {"LANG", "POSIX", 20127, 0, ""},
        {"LANG", "C.UTF-8", 65001, 0, ""},
        {"LANG", "en_US.UTF-8", 65001, 1, "ENU"},
        {"LANG", "en_GB.ISO-8859-15", 28605, 44, "ENG"},
        {"LC_CTYPE", "de_CH.ISO-8859-1", 28591, 41, "DES"},
        {"LC_ALL", "fr_CA.UTF-8", 65001, 2, "FRC"},
        {"LANG", "ja_JP.eucJP", 20932, 81, "JPN"},
        {"LANG", "ru_RU.KOI8-R@mod", 20866, 7, "RUS"},
        {"LANG", "xx_YY.CP1252", 1252, 0, ""},
        {"LANG", "pl_PL.UNKNOWN-SET", 0, 48, "PLK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's variable. Otherwise LC_ALL from the fr_CA row would outrank
        // LANG in the rows after it.
        SetUp();
        setenv(c.variable, c.name, 1);
        uint32_t codePage = 1;
        int32_t country = -1;
        char language[8];
        // Filled without a terminator, so the rows expecting an empty language pass only if the
        // call writes one.
        std::memset(language, '#', sizeof language);
        EXPECT_EQ(GWCharInfo(&codePage, &country, language), 0u);
        EXPECT_EQ(codePage, c.codePage);
        EXPECT_EQ(country, c.country);
        EXPECT_STREQ(language, c.language);
    }
    // LC_ALL wins over LC_CTYPE, which wins over LANG.
    SetUp();
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_CTYPE", "fr_FR.ISO-8859-15", 1);
    int32_t country = 0;
    // Each output may be null when the caller does not want it. The second call sees the changed
    // environment without any reload.
    EXPECT_EQ(GWCharInfo(nullptr, &country, nullptr), 0u);
    EXPECT_EQ(country, 33);
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(GWCharInfo(nullptr, &country, nullptr), 0u);
    EXPECT_EQ(country, 39);
}

// Compiles the UTF-8 variant of a locale (its source "de_DE" and so on) into
// dir and makes dir the place locales are looked for.  Needs the system's
// locale sources and localedef.
bool compile_locale(const gwtest::TempDir &dir, const std::string &source) {
    // The output is named after the locale with its ".UTF-8" ending, so that LANG=de_DE.UTF-8
    // finds it under LOCPATH.
    const std::string command = "localedef -i " + source + " -f UTF-8 '" +
                                dir.file(source + ".UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    return setenv("LOCPATH", dir.dir().c_str(), 1) == 0;
}

// A German locale, compiled for this test: its conventions replace the
// defaults.
TEST_F(IntlTest, DefaultsFollowAnInstalledLocale) {
    // LOCPATH will point into this directory, so it has to outlive the loads below.
    gwtest::TempDir dir;
    if (!compile_locale(dir, "de_DE")) GTEST_SKIP() << "cannot compile the de_DE locale";
    setenv("LANG", "de_DE.UTF-8", 1);

    const GWINTLFORMAT &r = loaded();
    EXPECT_EQ(r.flags & GWINTLF_24HOUR, GWINTLF_24HOUR);
    EXPECT_EQ(r.dateOrder, 2u);
    EXPECT_EQ(r.currencyDigits, 2u);
    EXPECT_TRUE(HasText(r.amString, r.amLength, "AM"));  // none in the locale: defaults stay
    // The euro sign is one character but three bytes in UTF-8, and the stored length counts bytes:
    // 3.
    EXPECT_TRUE(HasText(r.currencySymbol, r.currencySymbolLength, "\xe2\x82\xac"));
    EXPECT_TRUE(HasText(r.thousandSeparator, r.thousandSeparatorLength, "."));
    EXPECT_TRUE(HasText(r.decimalSeparator, r.decimalSeparatorLength, ","));
    EXPECT_TRUE(HasText(r.dateSeparator, r.dateSeparatorLength, "."));
    EXPECT_TRUE(HasText(r.timeSeparator, r.timeSeparatorLength, ":"));

    uint32_t codePage = 0;
    int32_t country = 0;
    char language[8] = {};
    EXPECT_EQ(GWCharInfo(&codePage, &country, language), 0u);
    EXPECT_EQ(codePage, 65001u);
    EXPECT_EQ(country, 49);
    EXPECT_STREQ(language, "DEU");

    // A category set to C keeps the defaults of its fields.
    setenv("LC_NUMERIC", "C", 1);
    // This load rebuilds the record, so only mixed is used from here on. LANG is still German,
    // which keeps the date order at 2.
    const GWINTLFORMAT &mixed = loaded();
    EXPECT_TRUE(HasText(mixed.decimalSeparator, mixed.decimalSeparatorLength, "."));
    EXPECT_EQ(mixed.dateOrder, 2u);
}

// The yen has no minor unit: its locale gives 0 currency digits, which
// must replace the default 2.
TEST_F(IntlTest, CurrencyWithoutMinorUnitsHasNoDigits) {
    gwtest::TempDir dir;
    if (!compile_locale(dir, "ja_JP")) GTEST_SKIP() << "cannot compile the ja_JP locale";
    // Only the monetary category changes; the others stay in the C locale, as the decimal
    // separator below confirms.
    setenv("LC_MONETARY", "ja_JP.UTF-8", 1);

    const GWINTLFORMAT &r = loaded();
    EXPECT_EQ(r.currencyDigits, 0u);
    EXPECT_TRUE(HasText(r.currencySymbol, r.currencySymbolLength, "\xef\xbf\xa5"));
    EXPECT_TRUE(HasText(r.decimalSeparator, r.decimalSeparatorLength, "."));  // LC_NUMERIC is C
}

}  // namespace
