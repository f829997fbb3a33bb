// The structure of the built gwci2.tlb: header, directory, catalog and
// bodies, the identifier mapping tables and the class tables of the pivots.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "charsets.h"
#include "table_file_fixture.h"
#include "tlb_format.h"

namespace {

namespace tlb = gw::tlb;
using tlbtest::built_file;
using tlbtest::CatalogEntry;

// Checks the header against what the reader finds: the directory must end before the data area
// begins, and the table counts must agree with the catalog.
TEST(TableFile, HeaderCarriesSignatureVersionAndLayout) {
  const auto &f = built_file();
  ASSERT_GE(f.bytes().size(), tlb::file::kHeaderSize);
  EXPECT_EQ(tlb::rd16(f.at(tlb::file::kSignature)), tlb::kSignature);
  EXPECT_EQ(tlb::rd16(f.at(tlb::file::kVersionMajor)), 2);
  EXPECT_EQ(tlb::rd16(f.at(tlb::file::kVersionMinor)), 1);
  EXPECT_EQ(tlb::rd16(f.at(tlb::file::kRecordSize)), tlb::th::kRecordSize);
  const uint32_t directory = tlb::rd32(f.at(tlb::file::kDirectory));
  const uint32_t row_length = tlb::rd32(f.at(tlb::file::kRowLength));
  EXPECT_LE(directory + tlb::kRowCount * row_length * tlb::dir::kEntrySize,
            tlb::rd32(f.at(tlb::file::kDataArea)));
  // Class 67 must have a column of its own.
  EXPECT_GE(tlb::directory_column(tlb::cls::kIdentifierMaps, tlb::rdi32(f.at(tlb::file::kColumnShiftB)),
                                  tlb::rd32(f.at(tlb::file::kColumnShiftC)), row_length),
            0);
  // The header spreads the number of tables over two 16-bit fields, and only their sum has to
  // match the catalog.
  const size_t total = tlb::rd16(f.at(tlb::file::kTableCount1)) + tlb::rd16(f.at(tlb::file::kTableCount2));
  EXPECT_EQ(total, f.catalog().size());
}

TEST(TableFile, EveryCatalogEntryPointsAtAMatchingBodyInTheFile) {
  const auto &f = built_file();
  const size_t size = f.bytes().size();
  // Collects the body offsets seen so far; insert reports false in second when an offset comes up
  // again.
  std::set<size_t> bodies;
  for (const CatalogEntry &c : f.catalog()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tlb::rd16(f.at(c.offset + tlb::th::kSignature)), tlb::kSignature);
    EXPECT_EQ(*f.at(c.offset + tlb::th::kPresent), tlb::th::kPresentMark);
    // Has to hold before the fields of the body are read below, so it ends the test instead of
    // only recording a failure.
    ASSERT_LE(c.body + tlb::th::kRecordSize, size);
    EXPECT_TRUE(bodies.insert(c.body).second) << "two entries share a body";
    EXPECT_EQ(tlb::rd16(f.at(c.body + tlb::th::kSignature)), tlb::kSignature);
    EXPECT_EQ(tlb::rd16(f.at(c.body + tlb::th::kClass)), c.table_class);
    EXPECT_EQ(tlb::rd16(f.at(c.body + tlb::th::kCsid)), c.csid);
    // Compares the full fixed width of the name field, padding included, and not just up to a
    // terminator.
    EXPECT_EQ(std::memcmp(f.at(c.body + tlb::th::kName), f.at(c.offset + tlb::th::kName), tlb::th::kNameSize), 0);
    // Each entry's locale list starts with a usable pair.
    EXPECT_NE(*f.at(c.offset + tlb::th::kCountries), 0);
    EXPECT_NE(*f.at(c.offset + tlb::th::kLanguages), 0);
    // A translation has a second set and a reverse descriptor, whose offset counts from the body.
    // The identifier maps are left out of the last branch because their body holds slots of
    // offsets instead of a range chain.
    if (c.table_class == tlb::cls::kTranslation) {
      EXPECT_EQ(tlb::rd16(f.at(c.body + tlb::th::kSecondCsid)), c.second_csid);
      EXPECT_LT(tlb::rd32(f.at(c.body + tlb::th::kReverseDescriptor)) + c.body, size);
    } else if (c.table_class != tlb::cls::kIdentifierMaps) {
      // The offset of the first record counts from the descriptor, not from the body.
      const size_t first = c.body + tlb::th::kDescriptor + tlb::rd16(f.at(c.body + tlb::th::kFirstRecord));
      EXPECT_LT(first + tlb::rr::kSize, size);
    }
  }
}

// Row 0 belongs to Unicode and row 1 to VMBCS. The pivot may stand on either side of a table, and
// the list is ordered by the set on the opposite side.
TEST(TableFile, TranslationListsOfThePivotRowsAreSortedByTheOtherSet) {
  const auto &f = built_file();
  for (unsigned row : {0u, 1u}) {
    const uint16_t pivot = row == 0 ? tlb::kCsidUnicode : tlb::kCsidVmbcs;
    // Starts below the lowest possible sort key, so that a first key of 0 passes. The strict
    // comparison further down also rules out two tables for the same set.
    int previous = -1;
    for (const CatalogEntry &c : f.catalog()) {
      if (c.row != row || c.table_class != tlb::cls::kTranslation) continue;
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(c.csid == pivot || c.second_csid == pivot);
      // When the pivot is on both sides, as in the table from VMBCS to itself, the key is the
      // pivot's own csid.
      EXPECT_EQ(c.sort_key, c.csid == pivot ? c.second_csid : c.csid);
      EXPECT_GT(static_cast<int>(c.sort_key), previous);
      previous = c.sort_key;
    }
  }
}

TEST(TableFile, EverySetHasItsTableToUnicodeAndCodePagesToVmbcs) {
  const auto &f = built_file();
  ASSERT_TRUE(f.translation(0, tlb::kCsidUnicode, tlb::kCsidVmbcs));
  ASSERT_TRUE(f.translation(1, tlb::kCsidVmbcs, tlb::kCsidVmbcs));
  for (const gw::tlbc::Charset &cs : gw::tlbc::charsets()) {
    SCOPED_TRACE(cs.label);
    EXPECT_TRUE(f.translation(0, cs.csid, tlb::kCsidUnicode));
    // Sets with a built-in source need only their table to Unicode; the others need one to VMBCS
    // as well.
    if (cs.source != gw::tlbc::Source::kBuiltIn) {
      EXPECT_TRUE(f.translation(1, cs.csid, tlb::kCsidVmbcs));
    }
  }
  for (int group = 0; group < tlb::vmbcs::kGroupCount; ++group) {
    // A negative csid marks a group number without a set. It must be skipped before the cast,
    // which would turn -1 into 65535.
    if (tlb::vmbcs::group_csid(group) < 0) continue;
    EXPECT_TRUE(f.translation(0, static_cast<uint16_t>(tlb::vmbcs::group_csid(group)), tlb::kCsidUnicode))
        << "group " << group;
  }
}

TEST(TableFile, Utf8IsServedByTheBuiltInModule) {
  const auto &f = built_file();
  const auto t = f.translation(0, tlb::kCsidUtf8, tlb::kCsidUnicode);
  ASSERT_TRUE(t);
  // The catalog lists UTF-8 like other sets; the module field of the table body is what selects
  // the built-in conversion.
  EXPECT_EQ(tlb::rd16(f.at(t->body + tlb::th::kModule)), tlb::module::kUtf8);
}

// EBCDIC gives letters other byte values than ASCII, 'A' being 0xC1 and not 0x41, so copying ASCII
// runs unchanged would corrupt the text. Set 82, which is code page 1252, agrees with ASCII and
// must leave the flag clear.
TEST(TableFile, EbcdicTablesDoNotCopyAsciiRuns) {
  const auto &f = built_file();
  for (uint16_t csid : {64, 72, 77}) {
    const auto t = f.translation(0, csid, tlb::kCsidUnicode);
    ASSERT_TRUE(t) << csid;
    EXPECT_EQ(*f.at(t->body + tlb::th::kNoAsciiCopy) & tlb::th::kFlagNoAsciiCopy, tlb::th::kFlagNoAsciiCopy);
  }
  const auto latin = f.translation(0, 82, tlb::kCsidUnicode);
  ASSERT_TRUE(latin);
  EXPECT_EQ(*f.at(latin->body + tlb::th::kNoAsciiCopy), 0);
}

// --- identifier mapping tables -------------------------------------------

const uint8_t *idmap_table(unsigned slot) {
  // The body holds an array of 32-bit offsets, one per slot, each counted from the body; zero
  // means that the slot has no table. The result points at the entry count, followed by the entry
  // size and the entries.
  const auto &f = built_file();
  const auto t = f.table(0, tlb::cls::kIdentifierMaps);
  if (!t) return nullptr;
  const uint32_t offset = tlb::rd32(f.at(t->body + tlb::idmap::kSlots + 4 * slot));
  return offset ? f.at(t->body + offset) : nullptr;
}

// Binary search as the library does it; the entries must be sorted.
const uint8_t *find_code(unsigned slot, uint16_t key) {
  const uint8_t *t = idmap_table(slot);
  if (!t) return nullptr;
  const uint32_t count = tlb::rd32(t), size = tlb::rd32(t + 4);
  // The search keeps the half-open range from lo up to but excluding hi. A table without entries
  // ends the loop at once.
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const uint8_t *e = t + tlb::idmap::kTableEntries + mid * size;
    const uint16_t k = tlb::rd16(e);
    if (k == key) return e;
    if (k < key) lo = mid + 1; else hi = mid;
  }
  return nullptr;
}

const uint8_t *find_name(unsigned slot, const std::string &name) {
  // The key is padded with zeros to the full width of the name field and compared whole, so "cp85"
  // does not match "cp850". The name must not be longer than that field. Unlike find_code, this
  // returns a pointer to the value and not to the entry.
  const uint8_t *t = idmap_table(slot);
  if (!t) return nullptr;
  uint8_t key[tlb::idmap::name_entry::kNameSize] = {};
  std::memcpy(key, name.data(), name.size());
  const uint32_t count = tlb::rd32(t), size = tlb::rd32(t + 4);
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const uint8_t *e = t + tlb::idmap::kTableEntries + mid * size;
    // memcmp orders by unsigned bytes, the same order that TablesAreSortedForBinarySearch demands
    // of the entries.
    const int order = std::memcmp(e, key, sizeof key);
    if (order == 0) return e + tlb::idmap::name_entry::kValue;
    if (order < 0) lo = mid + 1; else hi = mid;
  }
  return nullptr;
}

TEST(IdentifierMaps, TablesAreSortedForBinarySearch) {
  for (unsigned slot = 0; slot < tlb::idmap::kSlotCount; ++slot) {
    const uint8_t *t = idmap_table(slot);
    // A slot may be empty, but a table that is present must have at least one entry.
    if (!t) continue;
    SCOPED_TRACE(slot);
    const uint32_t count = tlb::rd32(t), size = tlb::rd32(t + 4);
    EXPECT_GT(count, 0u);
    // The entry size alone does not tell what the key is: the entries of kCsidToName begin with a
    // 16-bit csid, so that slot is compared by number. It may also repeat a csid, since one set
    // can have several names, while the keys of the other tables must be strictly ascending.
    const bool names = size == tlb::idmap::name_entry::kSize && slot != tlb::idmap::kCsidToName;
    for (uint32_t i = 1; i < count; ++i) {
      const uint8_t *a = t + 8 + (i - 1) * size, *b = a + size;
      if (names)
        EXPECT_LT(std::memcmp(a, b, tlb::idmap::name_entry::kNameSize), 0) << a;
      else if (slot == tlb::idmap::kCsidToName)
        EXPECT_LE(tlb::rd16(a), tlb::rd16(b));
      else
        EXPECT_LT(tlb::rd16(a), tlb::rd16(b));
    }
  }
}

TEST(IdentifierMaps, CodePagesResolveToCsids) {
  const struct { uint16_t code_page, csid; } cases[] = {
      {65001, 171}, {20127, 31}, {1252, 82}, {1250, 80}, {1258, 3310}, {932, 18}, {936, 27},
      {949, 24},    {950, 26},   {874, 144}, {28591, 32}, {28599, 40}, {20866, 3308}, {437, 8},
      {850, 9},     {37, 64},    {1047, 77}, {1200, 160}, {20932, 3301}, {51949, 3303},
  };
  for (const auto &c : cases) {
    const uint8_t *e = find_code(tlb::idmap::kCodePageToCsid, c.code_page);
    ASSERT_NE(e, nullptr) << c.code_page;
    EXPECT_EQ(tlb::rd16(e + tlb::idmap::code_entry::kValue), c.csid) << c.code_page;
  }
  EXPECT_EQ(find_code(tlb::idmap::kCodePageToCsid, 21866), nullptr);  // KOI8-U is not held
  // The reverse direction has a table of its own, so it is checked separately: 171 must lead back
  // to 65001.
  const uint8_t *back = find_code(tlb::idmap::kCsidToCodePage, 171);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(tlb::rd16(back + tlb::idmap::code_entry::kValue), 65001);
}

TEST(IdentifierMaps, CharacterSetNamesResolveToCsids) {
  // Several spellings lead to one set, such as "ibmcp850", "ibm850" and "cp850" to 9. The search
  // compares bytes as they are, so each spelling needs its own entry, in lower case here.
  const struct { const char *name; uint16_t csid; } cases[] = {
      {"iso-8859-1", 32}, {"iso88591", 32},  {"latin1", 32},      {"utf-8", 171}, {"utf8", 171},
      {"big5", 26},       {"windows-1252", 82}, {"ibmcp850", 9},  {"ibm850", 9},  {"cp850", 9},
      {"shift_jis", 18},  {"euc-jp", 3301},  {"koi8-r", 3308},    {"us-ascii", 31}, {"ascii", 31},
      {"gbk", 27},        {"unicode", 160},  {"vmbcs", 256},      {"ibmcp942", 18}, {"tis-620", 144},
  };
  for (const auto &c : cases) {
    const uint8_t *v = find_name(tlb::idmap::kNameToCsid, c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(tlb::rd16(v), c.csid) << c.name;
  }
  EXPECT_EQ(find_name(tlb::idmap::kNameToCsid, "no-such-set"), nullptr);
}

TEST(IdentifierMaps, PlatformLanguageNamesGiveIsoCodesAndLocales) {
  // Language and country come from separate slots under the same key: "cht" gives "zh" in one and
  // "TW" in the other.
  const struct { unsigned slot; const char *name; const char *value; } cases[] = {
      {tlb::idmap::kPlatformLanguageToIso, "enu", "en"}, {tlb::idmap::kPlatformCountryToIso, "enu", "US"},
      {tlb::idmap::kPlatformLanguageToIso, "deu", "de"}, {tlb::idmap::kPlatformCountryToIso, "des", "CH"},
      {tlb::idmap::kPlatformLanguageToIso, "cht", "zh"}, {tlb::idmap::kPlatformCountryToIso, "cht", "TW"},
      {tlb::idmap::kPlatformLanguageToIso, "german", "de"}, {tlb::idmap::kLanguageToLocale, "en-us", "USen"},
      {tlb::idmap::kLanguageToLocale, "ja", "JPja"},     {tlb::idmap::kLanguageToLocale, "de_at", "ATde"},
      {tlb::idmap::kIsoLanguageToPlatform, "en", "ENU"},
  };
  for (const auto &c : cases) {
    const uint8_t *v = find_name(c.slot, c.name);
    ASSERT_NE(v, nullptr) << c.name;
    // Reading stops after four bytes, so a value like "USen" needs no terminator, while "en" ends
    // at its zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(v), strnlen(reinterpret_cast<const char *>(v), 4)),
              c.value)
        << c.name;
  }
}

// --- class tables of the pivot sessions -----------------------------------

std::string units(std::initializer_list<uint16_t> us) {
  // Writes each unit low byte first, as the tables give their output: 0x00C9 becomes C9 00.
  std::string s;
  for (uint16_t u : us) {
    s.push_back(static_cast<char>(u & 0xFF));
    s.push_back(static_cast<char>(u >> 8));
  }
  return s;
}

std::optional<std::string> class_lookup(unsigned row, uint16_t cls, uint32_t code) {
  const auto &f = built_file();
  const auto t = f.table(row, cls);
  // A missing table yields a string and not an empty result. Otherwise a test that expects a code
  // to have no entry would pass when the whole table is absent.
  if (!t) return std::string("missing table");
  return tlbtest::lookup(f, t->body + tlb::th::kDescriptor, code);
}

TEST(ClassTables, UnicodeCaseAndAccentMaps) {
  const struct { uint16_t cls, from, to; } cases[] = {
      {tlb::cls::kUpperCase, 0x00E9, 0x00C9}, {tlb::cls::kUpperCase, 0x0101, 0x0100},
      {tlb::cls::kUpperCase, 0x03B1, 0x0391}, {tlb::cls::kUpperCase, 0xFF41, 0xFF21},
      {tlb::cls::kLowerCase, 0x0416, 0x0436}, {tlb::cls::kLowerCase, 0x0130, 0x0069},
      {tlb::cls::kAccentStrip, 0x00E9, 0x0065}, {tlb::cls::kAccentStrip, 0x0151, 0x006F},
  };
  for (const auto &c : cases)
    EXPECT_EQ(class_lookup(0, c.cls, c.from), units({c.to})) << std::hex << c.from;
  EXPECT_FALSE(class_lookup(0, tlb::cls::kUpperCase, 0x4E00).has_value());  // copied unchanged
}

uint32_t word(const std::optional<std::string> &out) {
  // A miss or an output of another length gives this fixed mark, so that rd32 reads only from a
  // full four bytes.
  if (!out || out->size() != 4) return 0xDEADBEEF;
  return tlb::rd32(reinterpret_cast<const uint8_t *>(out->data()));
}

TEST(ClassTables, UnicodePropertyWords) {
  // The bits are those that must be set; the mask in the comparison lets a unit carry further
  // properties. For 0x3000 both 0x1000 and 0x40 are required.
  const struct { uint16_t unit; uint32_t bits; } cases[] = {
      {0x00C9, 0x4000}, {0x00E9, 0x200}, {0x0663, 0x400}, {0x3000, 0x1000 | 0x40},
      {0xFF76, 0x80},   {0x05D0, 0x20000}, {0x0301, 0x8000}, {0x300C, 0x800 | 0x10},
      {0x3002, 0x2008}, {0x00D7, 0x1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(word(class_lookup(0, tlb::cls::kProperties, c.unit)) & c.bits, c.bits) << std::hex << c.unit;
}

TEST(ClassTables, CollationWordsDifferOnlyInMaskedBitsForCaseAndAccent) {
  const auto &f = built_file();
  const auto t = f.table(0, tlb::cls::kCollation);
  ASSERT_TRUE(t);
  // Low codes have their collation words in a plain array in the body, indexed by code. The word
  // for 0x4E00 is fetched through the range chain instead.
  const auto direct = [&](unsigned c) { return tlb::rd32(f.at(t->body + tlb::th::kCollationWords + 4 * c)); };
  // The upper half of a word decides the order of letters: equal for 'a', 'A' and e-acute's base
  // letter pair, and smaller for 'a' than for 'b'. Case shows only in the lower half.
  const uint32_t primary = 0xFFFF0000;
  EXPECT_EQ(direct('a') & primary, direct('A') & primary);
  EXPECT_NE(direct('a'), direct('A'));
  EXPECT_EQ(direct('a') & ~0x3u, direct('A') & ~0x3u);  // flag 1 removes M1 | M2
  EXPECT_EQ(direct(0xE9) & primary, direct('E') & primary);
  EXPECT_LT(direct('a') & primary, direct('b') & primary);
  // The upper half of this word is the code itself and the lower half is zero.
  const uint32_t kanji = word(tlbtest::lookup(f, t->body + tlb::th::kDescriptor, 0x4E00));
  EXPECT_EQ(kanji, 0x4E000000u);
  EXPECT_EQ(*f.at(t->body + tlb::cmp::kBitM1), 1);
}

// A code carries its group in front of the character, so 0x0182 is byte 0x82 in group 1, and the
// output starts with the same group byte. In group 0x14 a 16-bit unit follows, high byte first:
// 0x0101 becomes 0x0100. The expected strings are given with their lengths because that last one
// contains a zero byte, where a plain literal would end.
TEST(ClassTables, VmbcsCaseMapKeepsTheGroup) {
  // cp850 (group 1): e-acute 0x82, E-acute 0x90.
  EXPECT_EQ(class_lookup(1, tlb::cls::kUpperCase, 0x0182), std::string("\x01\x90", 2));
  EXPECT_EQ(class_lookup(1, tlb::cls::kLowerCase, 0x0190), std::string("\x01\x82", 2));
  // Cyrillic in cp1251 (group 5): 0xE6 small zhe, 0xC6 capital.
  EXPECT_EQ(class_lookup(1, tlb::cls::kUpperCase, 0x05E6), std::string("\x05\xC6", 2));
  // A unit written in the UCS-2 group maps through Unicode.
  EXPECT_EQ(class_lookup(1, tlb::cls::kUpperCase, 0x140101), std::string("\x14\x01\x00", 3));
  EXPECT_EQ(word(class_lookup(1, tlb::cls::kProperties, 0x0190)) & 0x4000u, 0x4000u);
}

}  // namespace
