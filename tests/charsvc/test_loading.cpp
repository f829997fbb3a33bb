// Loading table files: what is refused, with which code, and that the
// loader stays inside the file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "charsvc_fixture.h"
#include "shared_registry.h"
#include "table_image.h"

namespace tlbtest {
namespace {

using Bytes = std::vector<uint8_t>;

// The sound file the spoiled and truncated variants start from: the pivot tables plus one
// upper-case table. Each call builds a fresh copy, so a caller may damage its own freely.
Bytes good_file() {
    Builder b;
    b.add_pivots();
    b.add(Builder::of_class(kRowOther, cls::kUpperCase, 9));
    return b.build();
}

struct Spoil {
    const char *what;
    // A plain function pointer, so the lambdas in the list below must not capture anything. They
    // work in place and may also change the size of the file.
    void (*spoil)(Bytes &);
    XSTXTSTATUS expected;
};

// Offset of the directory cell of (row, class) in a built file.
std::size_t cell(unsigned row, unsigned tableClass) {
    // The offset is computed with the shifts and row length Builder uses, so a change of its
    // directory layout moves the cell along with it.
    return Builder::kDirectoryAt +
           directory_entry(row, static_cast<unsigned>(directory_column(tableClass, Builder::kShiftB, Builder::kShiftC,
                                                                       Builder::kRowLength)),
                           Builder::kRowLength);
}

// The catalog entry of the table between the two pivots in the Unicode row
// (the second of that list; the first is 9-160), which loading reads.
std::size_t pivot_entry(const Bytes &f) {
    // List offsets are signed and count from the start of the data area, not of the file. One
    // record size on top steps over the first entry of the list to the second.
    return rd32(&f[file::kDataArea]) + rdi32(&f[cell(kRowUnicode, 1) + dir::kListOffset]) + th::kRecordSize;
}

// GoogleTest prints the parameter of a failing test with this operator. Without it the output
// would be the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const Spoil &spoil) { return out << spoil.what; }

// Each entry damages one thing in an otherwise good file, so the status can be traced to that
// check. Damage to something loading does not read would go unnoticed and the case would fail.
const Spoil kSpoils[] = {
    {"empty file", [](Bytes &f) { f.clear(); }, xskTXTErrBadTable},
    {"shorter than the header", [](Bytes &f) { f.resize(60); }, xskTXTErrBadTable},
    {"cut inside the directory", [](Bytes &f) { f.resize(Builder::kDirectoryAt + 40); }, xskTXTErrBadTable},
    {"bad signature", [](Bytes &f) { wr16(&f[file::kSignature], 0x3553); }, xskTXTErrBadTable},
    {"major version 3", [](Bytes &f) { wr16(&f[file::kVersionMajor], 3); }, xskTXTErrTableVersion},
    {"major version 1", [](Bytes &f) { wr16(&f[file::kVersionMajor], 1); }, xskTXTErrTableVersion},
    {"directory beyond the end", [](Bytes &f) { wr32(&f[file::kDirectory], static_cast<uint32_t>(f.size())); },
     xskTXTErrBadTable},
    {"directory offset near 4 GiB", [](Bytes &f) { wr32(&f[file::kDirectory], 0xFFFFFFF0u); }, xskTXTErrBadTable},
    {"row length too long", [](Bytes &f) { wr32(&f[file::kRowLength], 0x10000000u); }, xskTXTErrBadTable},
    {"data area beyond the end", [](Bytes &f) { wr32(&f[file::kDataArea], 0xFFFFFF00u); }, xskTXTErrBadTable},
    {"record size below a header", [](Bytes &f) { wr16(&f[file::kRecordSize], 100); }, xskTXTErrBadTable},
    {"list count lies", [](Bytes &f) { wr32(&f[cell(kRowUnicode, 1) + dir::kListCount], 1000); }, xskTXTErrBadTable},
    {"list offset lies", [](Bytes &f) { wri32(&f[cell(kRowUnicode, 1) + dir::kListOffset], 0x7FFFFFF0); },
     xskTXTErrBadTable},
    {"list offset before the file", [](Bytes &f) { wri32(&f[cell(kRowUnicode, 1) + dir::kListOffset], -100000); },
     xskTXTErrBadTable},
    {"catalog entry without its signature", [](Bytes &f) {
         // This is the sum from pivot_entry without the added record size, so it lands on the
         // first entry of the list.
         const std::size_t list = rd32(&f[file::kDataArea]) + rdi32(&f[cell(kRowUnicode, 1) + dir::kListOffset]);
         wr16(&f[list], 0x4141);
     }, xskTXTErrCorruptTable},
    {"body offset beyond the end", [](Bytes &f) {
         // At most ten bytes are left in the file from this offset on, too few for a table body,
         // although the number itself is below the file size.
         wr32(&f[pivot_entry(f) + th::kBodyOffset], static_cast<uint32_t>(f.size() - 10));
     }, xskTXTErrBadTable},
    {"body not in this file", [](Bytes &f) {
         f[pivot_entry(f) + th::kPresent] = '!';
     }, xskTXTErrBadTable},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one in TableFileTest.
class LoadSpoiled : public TableFileTest, public ::testing::WithParamInterface<Spoil> {};

TEST_P(LoadSpoiled, IsRefusedWithItsCode) {
    Bytes f = good_file();
    ASSERT_EQ(load(f), 0u) << "the unspoiled file loads";
    // The good load is given back first, so the anchor checked at the end reflects the spoiled
    // load alone.
    xsTXTExit(&anchor_);
    GetParam().spoil(f);
    EXPECT_EQ(load(f), GetParam().expected) << GetParam().what;
    EXPECT_EQ(anchor_, nullptr);
}

// No name generator is passed, so the instances are numbered by their position in the list, and
// the text in what identifies a failing case.
INSTANTIATE_TEST_SUITE_P(Files, LoadSpoiled, ::testing::ValuesIn(kSpoils));

bool registry_entry_exists(const std::string &path) {
    const std::string object = "/" + xs::registry_name(xs::path_hash(path.c_str()), 0);
    // Without O_CREAT the probe cannot create the entry it looks for. Any failure to open counts
    // as absent.
    const int fd = shm_open(object.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

TEST_F(TableFileTest, MissingFileIs1543AndLeavesNoRegistryEntry) {
    const std::string missing = dir_.file("none.tlb");
    EXPECT_EQ(init_path(missing, anchor_), xskTXTErrFileNotFound);
    EXPECT_EQ(anchor_, nullptr);
    EXPECT_FALSE(registry_entry_exists(missing));
}

TEST_F(TableFileTest, BadSignatureLeavesNoRegistryEntry) {
    Bytes f = good_file();
    wr16(&f[file::kSignature], 0);
    EXPECT_EQ(load(f), xskTXTErrBadTable);
    EXPECT_FALSE(registry_entry_exists(path_));
}

TEST_F(TableFileTest, DirectoryIsNotAFile) {
    // A directory can be opened for reading like a file, so this is reported as a bad table and
    // not as a missing file.
    EXPECT_EQ(init_path(dir_.path(), anchor_), xskTXTErrBadTable);
}

TEST_F(TableFileTest, OtherMinorVersionLoadsWithWarning) {
    Builder b;
    b.minor = 3;
    b.add_pivots();
    // A warning is a nonzero status, yet the anchor is set and sessions open on it. Callers that
    // take every nonzero status for a failure would lose a usable table file.
    ASSERT_EQ(load(b), xskTXTWarnTableMinor);
    ASSERT_NE(anchor_, nullptr);
    uint16_t version[4];
    ASSERT_EQ(xsTXTGetVersionInfo(nullptr, version, anchor_), 0u);
    EXPECT_EQ(version[0], 2);
    EXPECT_EQ(version[1], 3);
    xsTXTStrSession *session = nullptr;
    ASSERT_EQ(open(session, 160), 0u);
    // A non-null marker, never dereferenced, so the null expected below can only have been written
    // by the call.
    xsTXTAnchorBlock *from = reinterpret_cast<xsTXTAnchorBlock *>(1);
    EXPECT_EQ(xsTXTGetAnchorBlockFromHStr(&from, &session), xskTXTWarnTableMinor);
    EXPECT_EQ(from, nullptr);
    xsTXTCloseStrSession(session);
}

TEST_F(TableFileTest, FileWithoutPivotTableIsRefused) {
    Builder b;
    // A sound translation table, but not one of the pivots, so the file passes the format checks
    // and fails for want of a table.
    b.add(Builder::translation(kRowUnicode, 9, 160));
    EXPECT_EQ(load(b), xskTXTErrNoTable);
}

TEST_F(TableFileTest, InitArgumentsAreChecked) {
    const xsTXTTLBPath record = tlb_path(path_);
    xsTXTInitBlock block = {&record, 0, 0};
    EXPECT_EQ(xsTXTInit(nullptr, &block), xskTXTErrArgument);
    // The marker shows that the anchor is cleared even when the init block is null.
    anchor_ = reinterpret_cast<xsTXTAnchorBlock *>(1);
    EXPECT_EQ(xsTXTInit(&anchor_, nullptr), xskTXTErrArgument);
    EXPECT_EQ(anchor_, nullptr);
    block.reserved = 1;
    EXPECT_EQ(xsTXTInit(&anchor_, &block), xskTXTErrArgument);
    // Assigning the whole block also puts reserved back to 0, which leaves the null path record as
    // the only mistake.
    block = {nullptr, 0, 0};
    EXPECT_EQ(xsTXTInit(&anchor_, &block), xskTXTErrArgument);
    EXPECT_EQ(xsTXTExit(nullptr), xskTXTErrArgument);
    // The anchor is null by now, so this differs from the line above: a valid address holding no
    // anchor is refused too.
    EXPECT_EQ(xsTXTExit(&anchor_), xskTXTErrArgument);
}

// Every prefix of a good file is refused or loads, and never makes the
// loader read past the end (the sanitizer build watches).
TEST_F(TableFileTest, EveryTruncationIsHandled) {
    const Bytes whole = good_file();
    // Lengths 0, 7, 14 and so on are tried. As 7 is odd, the cuts fall at changing places within
    // the 2-byte and 4-byte fields.
    for (std::size_t length = 0; length < whole.size(); length += 7) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        const XSTXTSTATUS status = load(cut);
        // A cut that still loads has to be released before the next round loads into the same
        // anchor.
        if (status == 0) xsTXTExit(&anchor_);
        EXPECT_TRUE(status == xskTXTErrBadTable || status == xskTXTErrNoTable || status == 0)
            << "length " << length << " status " << status;
    }
}

// The image check alone, on a buffer exactly the file's size.
TEST(TableImage, ChecksListsAgainstTheSize) {
    const Bytes whole = good_file();
    xs::TableImage image;
    EXPECT_EQ(xs::load_image(whole.data(), whole.size(), image), 0u);
    EXPECT_EQ(image.rowLength, Builder::kRowLength);
    EXPECT_EQ(image.recordSize, th::kRecordSize);
    // Three tables come from add_pivots and one is the upper-case table.
    EXPECT_EQ(image.tableCount, 4u);
    // Only the stated size shrinks, to eight bytes of directory, and the check must go by that
    // size.
    EXPECT_EQ(xs::load_image(whole.data(), Builder::kDirectoryAt + 8, image), xskTXTErrBadTable);
}

}  // namespace
}  // namespace tlbtest
