// Information, memory and table accessor exports, and the built-in table
// of Windows language identifiers.
#include "charsvc_fixture.h"
#include "langid_table.h"
#include "table_library.h"

namespace tlbtest {
namespace {

// Selector 1 picks the first name and selector 2 the second, and the call without a selector
// answers as selector 1 does. Selectors 0 and 3, just outside that range, are refused, as is a
// null buffer.
TEST(TableFileNames, BySelector) {
    char buffer[32];
    ASSERT_EQ(xsTXTGetTLBInfoExt(buffer, 1), 0u);
    EXPECT_STREQ(buffer, "gwci2.tlb");
    ASSERT_EQ(xsTXTGetTLBInfoExt(buffer, 2), 0u);
    EXPECT_STREQ(buffer, "gwci2e.tlb");
    ASSERT_EQ(xsTXTGetTLBInfo(buffer), 0u);
    EXPECT_STREQ(buffer, "gwci2.tlb");
    EXPECT_EQ(xsTXTGetTLBInfoExt(buffer, 3), xskTXTErrArgument);
    EXPECT_EQ(xsTXTGetTLBInfoExt(buffer, 0), xskTXTErrArgument);
    EXPECT_EQ(xsTXTGetTLBInfoExt(nullptr, 1), xskTXTErrArgument);
}

TEST(Memory, ZeroFilledBlocks) {
    void *block = nullptr;
    ASSERT_EQ(xsTXTMemAllocate(64, 0, &block), 0u);
    ASSERT_NE(block, nullptr);
    // The bytes are read through unsigned char, which may view any storage, and the loop covers
    // all 64 requested, so a block cleared only in part fails here.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<unsigned char *>(block)[i], 0);
    EXPECT_EQ(xsTXTMemFree(block), 0u);
    // Freeing null succeeds and does nothing, as with free(), while a null place for the result is
    // an argument error.
    EXPECT_EQ(xsTXTMemFree(nullptr), 0u);
    EXPECT_EQ(xsTXTMemAllocate(8, 0, nullptr), xskTXTErrArgument);
}

TEST_F(TableFileTest, VersionsAndPath) {
    Builder b;
    b.add_pivots();
    ASSERT_EQ(load(b), 0u);
    uint16_t library[4] = {}, file[4] = {};
    ASSERT_EQ(xsTXTGetVersionInfo(library, file, anchor_), 0u);
    const uint16_t expectedLibrary[4] = {2, 1, 9, 0xA450};
    // These four numbers are the ones Builder writes into a file by default, so a change of its
    // defaults has to be repeated here.
    const uint16_t expectedFile[4] = {2, 1, 7, 8};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(library[i], expectedLibrary[i]);
        EXPECT_EQ(file[i], expectedFile[i]);
    }
    EXPECT_EQ(xsTXTGetVersionInfo(library, nullptr, nullptr), 0u) << "the library version needs no anchor";
    // The file version comes from the loaded table file, so asking for it without an anchor is an
    // error even though the library version needs none.
    EXPECT_EQ(xsTXTGetVersionInfo(nullptr, file, nullptr), xskTXTErrArgument);

    xsTXTTLBPath path = {};
    ASSERT_EQ(xsTXTGetTLBPath(&path, anchor_), 0u);
    EXPECT_EQ(std::string(path.path), path_);
    EXPECT_EQ(xsTXTGetTLBPath(&path, nullptr), xskTXTErrNullRecord);
    // An anchor with the right signature and version but a null last member has no loaded file
    // behind it, and gets the same code as a null anchor.
    xsTXTAnchorBlock empty = {XSTXT_ANCHOR_SIGNATURE, XSTXT_ANCHOR_VERSION, nullptr};
    EXPECT_EQ(xsTXTGetTLBPath(&path, &empty), xskTXTErrNullRecord);
}

TEST_F(TableFileTest, TableInfoOnCatalogEntriesOnly) {
    Builder b;
    b.add_pivots();
    // Added last, so entries.back() is its catalog entry whatever number of tables add_pivots puts
    // in front.
    b.add(Builder::of_class(kRowOther, cls::kUpperCase, 9, {{"US", "en"}, {"GB", "en"}}));
    std::vector<std::size_t> entries;
    const std::vector<uint8_t> f = b.build(&entries);
    ASSERT_EQ(load(f), 0u);
    // build() reports offsets in the file, while the call takes addresses in the loaded image, so
    // each offset is added to this base.
    const uint8_t *base = anchor_->library->image.base;
    xsTXTTableInfo info;
    ASSERT_EQ(xsTXTGetTableInfo(&anchor_, base + entries[0], &info), 0u);
    EXPECT_EQ(info.csid, 160u);
    EXPECT_EQ(info.csid2, 256u);
    ASSERT_EQ(xsTXTGetTableInfo(&anchor_, base + entries.back(), &info), 0u);
    EXPECT_EQ(info.csid, 9u);
    // An upper-case table belongs to one character set, so the second identifier reads 0. The
    // translation table above fills both.
    EXPECT_EQ(info.csid2, 0u);
    EXPECT_STREQ(info.countries, "US");
    // The codes are stored one after another, each two letters and a terminator, so the second
    // starts at offset 3.
    EXPECT_STREQ(info.countries + 3, "GB");
    EXPECT_STREQ(info.languages + 3, "en");
    // Lying inside the image is not enough: two bytes into an entry, or the start of the file, is
    // no catalog entry and is refused.
    EXPECT_EQ(xsTXTGetTableInfo(&anchor_, base + entries[0] + 2, &info), xskTXTErrArgument);
    EXPECT_EQ(xsTXTGetTableInfo(&anchor_, base, &info), xskTXTErrArgument);
    EXPECT_EQ(xsTXTGetTableInfo(&anchor_, &info, &info), xskTXTErrArgument) << "not in the file at all";
    EXPECT_EQ(xsTXTGetTableInfo(nullptr, base + entries[0], &info), xskTXTErrArgument);
}

TEST(TableAccessors, ReadHeaders) {
    Builder b;
    b.add(Builder::translation(kRowUnicode, 9, 160));
    b.add(Builder::of_class(kRowOther, cls::kUpperCase, 9));
    std::vector<std::size_t> entries;
    // No file is loaded in this test. The accessors read the header bytes straight from this
    // vector, which must live as long as the pointers taken from it below.
    const std::vector<uint8_t> f = b.build(&entries);
    const uint8_t *xlate = f.data() + entries[0];
    const uint8_t *upper = f.data() + entries[1];
    uint16_t value = 0, second = 0;
    EXPECT_EQ(TNL_get_table_class(upper, &value), 0u);
    EXPECT_EQ(value, cls::kUpperCase);
    EXPECT_EQ(TNL_get_table_charset(upper, &value), 0u);
    EXPECT_EQ(value, 9);
    char name[33], name2[33];
    EXPECT_EQ(TNL_get_table_name(upper, name), 0u);
    EXPECT_STREQ(name, "class 9");
    EXPECT_EQ(TNL_get_table_xlate_charsets(xlate, &value, &second), 0u);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(second, 160);
    EXPECT_EQ(TNL_get_table_xlate_names(xlate, name, name2), 0u);
    EXPECT_STREQ(name, "xlate 9-160");
    EXPECT_STREQ(name2, "set 160");
    // The header of the upper-case table is valid but not of a translation table, hence a bad
    // table rather than a corrupt one.
    EXPECT_EQ(TNL_get_table_xlate_charsets(upper, &value, &second), xskTXTErrBadTable);
    EXPECT_EQ(TNL_get_table_xlate_names(upper, name, name2), xskTXTErrBadTable);
    // All zeros means no table signature, which is reported as corrupt before any field is handed
    // out.
    const uint8_t junk[172] = {};
    EXPECT_EQ(TNL_get_table_class(junk, &value), xskTXTErrCorruptTable);
    EXPECT_EQ(TNL_get_table_class(nullptr, &value), xskTXTErrArgument);
}

struct LangidCase {
    uint32_t langid;
    const char *locale;
};

TEST(LanguageIdentifiers, ToLocales) {
    // The low 10 bits of an identifier hold the primary language and the bits above them the
    // sublanguage. 0x1C11 is language 0x11 with sublanguage 7, and 0x0C0C is language 0x0C with
    // sublanguage 3.
    const LangidCase cases[] = {
        {0x0409, "USen"}, {0x0809, "GBen"}, {0x0411, "JPja"}, {0x0412, "KRko"}, {0x0404, "TWzh"},
        {0x0804, "CNzh"}, {0x0407, "DEde"}, {0x0C0C, "CAfr"}, {0x041E, "THth"},
        {0x0009, "USen"},  // sublanguage 0
        {0x1C11, "JPja"},  // sublanguage 7 unknown for Japanese: sublanguage 0
        {0x2409, "USen"},  // 8192 and above: the sublanguage is not read
        {0x003F, "KZkk"},
        {0x0000, "USen"},
    };
    // The length of 4 is given explicitly, so the comparison takes exactly four characters and
    // does not rely on a terminator.
    for (const LangidCase &c : cases) EXPECT_EQ(std::string(xs::langid_locale(c.langid), 4), c.locale) << c.langid;
}

}  // namespace
}  // namespace tlbtest
