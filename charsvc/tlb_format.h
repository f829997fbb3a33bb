// Layout of the translation table file (gwci2.tlb).
//
// One header shared by the table compiler (charsvc/tables/) and the character
// services library that maps the file.  Everything in the file is
// little-endian and addressed by byte offsets, so this header gives offsets
// and read/write helpers rather than packed structs: the same code reads a
// mapped image in place and writes one into a byte vector.
//
// Plain C++17, no dependencies beyond <cstdint>, <cstddef> and <cstring>.
#ifndef GW_CHARSVC_TLB_FORMAT_H
#define GW_CHARSVC_TLB_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gw {
namespace tlb {

// ---------------------------------------------------------------------------
// Little-endian access.  `p` points at the field; no alignment is assumed.

inline uint8_t rd8(const uint8_t* p) { return p[0]; }
inline uint16_t rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t rdi32(const uint8_t* p) { return static_cast<int32_t>(rd32(p)); }

inline void wr8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void wr16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void wr32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void wri32(uint8_t* p, int32_t v) { wr32(p, static_cast<uint32_t>(v)); }

// ---------------------------------------------------------------------------
// Character set identifiers with a fixed meaning.

constexpr uint16_t kCsidUnicode = 160;  // UCS-2, 16-bit units, little-endian
constexpr uint16_t kCsidVmbcs = 256;    // the runtime's multi-byte set
constexpr uint16_t kCsidAscii = 31;     // also "unresolved platform set"
constexpr uint16_t kCsidUtf8 = 171;     // served by a built-in module
constexpr uint16_t kCsidAny = 0xFFFE;   // -2: "any partner" in searches

// Two-byte signature "T5" (0x3554); files and tables may also carry the
// byte-swapped 0x5435.  Used in the file header and in every table header.
constexpr uint16_t kSignature = 0x3554;
constexpr uint16_t kSignatureSwapped = 0x5435;
inline bool is_signature(uint16_t v) {
  return v == kSignature || v == kSignatureSwapped;
}

// ---------------------------------------------------------------------------
// File header (76 bytes at offset 0).  Bytes 0-31, 42-47 and 70-71 are not
// read by the library; the compiler writes a readable banner into 0-31.

namespace file {
constexpr size_t kBanner = 0;           // 32 bytes, free text
constexpr size_t kBannerSize = 32;
constexpr size_t kSignature = 32;       // u16 "T5"
constexpr size_t kVersionMajor = 34;    // u16, 2
constexpr size_t kVersionMinor = 36;    // u16, 1
constexpr size_t kVersion3 = 38;        // u16
constexpr size_t kVersion4 = 40;        // u16
constexpr size_t kDirectory = 48;       // u32 offset of the table directory
constexpr size_t kRowLength = 52;       // u32 A: directory entries per row
constexpr size_t kColumnShiftB = 56;    // u32 B (read as signed)
constexpr size_t kColumnShiftC = 60;    // u32 C
constexpr size_t kDataArea = 64;        // u32 offset of the table data area
constexpr size_t kRecordSize = 68;      // u16 size of one catalog entry (172)
constexpr size_t kTableCount1 = 72;     // u16
constexpr size_t kTableCount2 = 74;     // u16; total = count1 + count2
constexpr size_t kHeaderSize = 76;

constexpr uint16_t kMajor = 2;
constexpr uint16_t kMinor = 1;
}  // namespace file

// ---------------------------------------------------------------------------
// Table directory: three rows of A entries; an entry is {i32 offset of the
// first catalog entry of the list, relative to the data area; u32 count}.
// The catalog entries of one list follow each other, record-size apart.

enum CharsetGroup : unsigned { kRowUnicode = 0, kRowVmbcs = 1, kRowOther = 2 };
constexpr unsigned kRowCount = 3;

namespace dir {
constexpr size_t kEntrySize = 8;
constexpr size_t kListOffset = 0;  // i32, relative to the data area
constexpr size_t kListCount = 4;   // u32
}  // namespace dir

// The row a session's class tables are searched in.
inline CharsetGroup row_for_csid(uint16_t csid) {
  return csid == kCsidUnicode ? kRowUnicode
                              : csid == kCsidVmbcs ? kRowVmbcs : kRowOther;
}

// Directory column of table class k: k below C, else k + B - C + 1.
// Returns -1 when the column falls outside a row of `row_length` entries.
inline long directory_column(unsigned table_class, int32_t b, uint32_t c,
                             uint32_t row_length) {
  long col = table_class < c ? static_cast<long>(table_class)
                             : static_cast<long>(table_class) + b -
                                   static_cast<long>(c) + 1;
  return (col < 0 || col >= static_cast<long>(row_length)) ? -1 : col;
}

// Byte offset of the directory entry for (row, column) from the directory.
inline size_t directory_entry(unsigned row, unsigned column,
                              uint32_t row_length) {
  return (static_cast<size_t>(row) * row_length + column) * dir::kEntrySize;
}

// ---------------------------------------------------------------------------
// Table classes.  Class 1 tables translate; 2-20 fill one session slot each;
// 67 holds the identifier mapping tables.

namespace cls {
constexpr uint16_t kTranslation = 1;
constexpr uint16_t kLeadBytes = 2;
constexpr uint16_t kCollation = 4;
constexpr uint16_t kUpperCase = 9;
constexpr uint16_t kLowerCase = 10;
constexpr uint16_t kHalfWidth = 11;   // to half width (a class of this file's choosing)
constexpr uint16_t kFullWidth = 12;   // to full width (likewise)
constexpr uint16_t kProperties = 13;
constexpr uint16_t kSecondary = 14;
constexpr uint16_t kAccentStrip = 15;
constexpr uint16_t kThai = 19;
constexpr uint16_t kValue = 20;
constexpr uint16_t kIdentifierMaps = 67;
}  // namespace cls

// ---------------------------------------------------------------------------
// TableHeader: each catalog entry is one 172-byte record; the table's body
// begins with the same fields and goes on with the table's data.  Some
// offsets mean different things in a catalog entry and in a body (148).

namespace th {
constexpr size_t kRecordSize = 172;

constexpr size_t kSignature = 0;       // u16 "T5"
constexpr size_t kName = 2;            // 32 bytes, zero-terminated
constexpr size_t kNameSize = 32;
constexpr size_t kCsid = 34;           // u16; translation: first set
constexpr size_t kClass = 36;          // u16
constexpr size_t kVersion = 38;        // u16; collation id for collations
constexpr size_t kCountries = 40;      // 8 x 3 bytes ("US\0"); catalog
constexpr size_t kLanguages = 64;      // 8 x 3 bytes ("en\0"); catalog
constexpr size_t kLocaleSlots = 8;
constexpr size_t kLocaleSlotSize = 3;
constexpr size_t kNoAsciiCopy = 88;    // u8; body.  Bit 0x1: no ASCII run copy
constexpr uint8_t kFlagNoAsciiCopy = 0x01;
constexpr uint8_t kFlagTwoByteFrom40 = 0x02;  // bytes >= 0x40 start 2-byte codes
constexpr size_t kCompare = 89;        // 15 bytes of class 4 comparison data
constexpr size_t kModule = 104;        // u16 ConversionModule selector; body
constexpr size_t kModuleValue = 106;   // u16 handed to the module; body
constexpr size_t kSecondName = 108;    // 32 bytes; translation tables
constexpr size_t kDescriptor = 108;    // 4 bytes; tables of other classes
constexpr size_t kFirstRecord = 110;   // u16 within that descriptor
constexpr size_t kCollationWords = 128;  // class 4 body: 256 x u32
constexpr size_t kCollationWordsSize = 1024;
constexpr size_t kSecondCsid = 140;    // u16; translation tables
constexpr size_t kReverseDescriptor = 144;  // u32 from the body; translation
constexpr size_t kForwardDescriptor = 148;  // 4 bytes in a translation body
constexpr size_t kPresent = 148;       // u8 '#' in a catalog entry
constexpr uint8_t kPresentMark = '#';
constexpr size_t kBodyOffset = 160;    // u32 from the file start; catalog
constexpr size_t kSortKey = 168;       // u16; class 1 entries of rows 0 and 1
}  // namespace th

// Comparison bytes of a class 4 body (offsets from the body start).
namespace cmp {
constexpr size_t kBitM1 = 89;        // M1 = 1 << (byte - 1)
constexpr size_t kBitM2 = 90;        // bit numbers like M1 for M2..M6
constexpr size_t kFlags = 91;        // 0x1 ignore M3/M4, 0x2 no direct array,
                                     // 0x4 enable skip flags
constexpr size_t kBitM3 = 92;
constexpr size_t kBitM4 = 93;
constexpr size_t kBitM5 = 94;
constexpr size_t kBitM6 = 95;
constexpr size_t kM7ShiftLeft = 96;
constexpr size_t kM7ShiftRight = 97;
constexpr size_t kLowBoundA = 98;    // top 8 bits; 0 = default
constexpr size_t kHighBoundA = 99;
constexpr size_t kBoundB = 100;
constexpr size_t kExtraGroups = 102;
constexpr size_t kJapaneseGroup = 103;
}  // namespace cmp

// Built-in conversion module numbers (header offset 104).  0 none, 0xFFFF an
// external module described by a type 4 range record.
namespace module {
constexpr uint16_t kNone = 0;
constexpr uint16_t kUtf8 = 1;  // UTF-8 <-> UCS-2, whole translation in code
constexpr uint16_t kExternal = 0xFFFF;
}  // namespace module

// ---------------------------------------------------------------------------
// Lookup descriptor: 4 bytes {u8 output kind, u8 action when nothing
// matches, u16 offset of the first range record from the descriptor}.

namespace desc {
constexpr size_t kSize = 4;
constexpr size_t kOutputKind = 0;
constexpr size_t kAction = 1;
constexpr size_t kFirstRecord = 2;
}  // namespace desc

// Output kinds: low 5 bits the largest output of one character in bytes.
namespace out {
constexpr uint8_t kNonZeroBytes = 0x01;   // the entry's nonzero bytes
constexpr uint8_t kTwoBytes = 0x02;       // the entry's two bytes
constexpr uint8_t kFourBytes = 0x04;      // the entry's first four bytes
constexpr uint8_t kBySize = 0x24;         // as the entry size says
constexpr uint8_t kUpToZero = 0x25;       // bytes up to a zero byte
constexpr uint8_t kWholeEntry = 0x81;     // the whole entry
constexpr uint8_t kUnit16 = 0x82;         // one UCS-2 unit (0xA4: up to two)
constexpr uint8_t kWord32 = 0x84;         // one 32-bit word
constexpr uint8_t kVmbcs1 = 0x43;         // up to one VMBCS character
constexpr uint8_t kVmbcs2 = 0x44;         // up to two VMBCS characters
constexpr uint8_t kVmbcs3 = 0x45;         // up to three VMBCS characters
inline unsigned max_bytes(uint8_t kind) { return kind & 0x1F; }
}  // namespace out

// Actions when no record matches a code.
namespace action {
constexpr uint8_t kNotFound = 0;
constexpr uint8_t kCopySource = 1;
constexpr uint8_t kUnitZero = 2;
constexpr uint8_t kUnitOne = 3;
constexpr uint8_t kZeroByte = 4;
constexpr uint8_t kTwoZeroBytes = 5;
constexpr uint8_t kFourZeroBytes = 6;
constexpr uint8_t kNotFoundMarked = 7;
}  // namespace action

// ---------------------------------------------------------------------------
// Range records, chained from the descriptor.  The compiler writes 20-byte
// records (the fields below plus padding); readers use only these fields.

namespace rr {
constexpr size_t kType = 0;        // u8, see RecordType
constexpr size_t kEntry = 1;       // u8: entry size (low 5 bits) | format
constexpr size_t kNext = 2;        // u16 from this record; 0 ends the chain
constexpr size_t kData = 4;        // u32 from this record
constexpr size_t kLow = 8;         // u32 lowest code (types 0, 2, 3)
constexpr size_t kKeyCount = 8;    // u16 (type 1)
constexpr size_t kHigh = 12;       // u32 highest code (types 0, 2, 3)
constexpr size_t kEntryOffset = 12;  // u32 (type 1): key slot -> its entry
constexpr size_t kKeySlot = 16;    // u8 (type 1): bytes per key slot
constexpr size_t kOperation = 16;  // u8 (type 3)
constexpr size_t kSize = 20;       // as written by the compiler
}  // namespace rr

enum RecordType : uint8_t {
  kArray = 0,        // entry at data + (code - low) * entry size
  kSortedList = 1,   // binary search over key slots
  kConstant = 2,     // one entry for the whole range
  kComputed = 3,     // new code computed from the code
  kPlaceholder = 4,  // skipped by lookups; also the external module record
};

// Entry format flags (high 3 bits of range record byte 1).  Entry sizes are
// the low 5 bits.  Formats used for computed-range operands: 0 none, 1 one
// byte, 0x82 a 16-bit unit, 0x84 a 32-bit word.  0xA4: two 16-bit units,
// 0xA2: a 16-bit unit placed in the high half of a 32-bit word.
namespace fmt {
constexpr uint8_t kNone = 0x00;
constexpr uint8_t kByte = 0x01;
constexpr uint8_t kUnit16 = 0x82;
constexpr uint8_t kWord32 = 0x84;
constexpr uint8_t kTwoUnits = 0xA4;
constexpr uint8_t kUnitHigh = 0xA2;
inline unsigned entry_size(uint8_t b) { return b & 0x1F; }
}  // namespace fmt

// Sorted lists (type 1), as this compiler writes them: each key slot begins
// with the key as a u32 (little-endian, the code's numeric value); the
// entry is `entry offset` bytes after the start of the slot.  Keys ascend.
constexpr size_t kSortedKeyWidth = 4;

// Operations of computed ranges (type 3), on unsigned 32-bit codes.
namespace op {
constexpr uint8_t kShift16Ctl = 1;  // c << 16 (low byte only after a control)
constexpr uint8_t kAdd = 2;
constexpr uint8_t kSub = 3;
constexpr uint8_t kMul = 4;
constexpr uint8_t kDiv = 5;
constexpr uint8_t kShl = 6;
constexpr uint8_t kShr = 7;
constexpr uint8_t kAnd = 8;
constexpr uint8_t kOr = 9;
constexpr uint8_t kOrGroup = 10;
constexpr uint8_t kLowByteOrUnit = 11;
constexpr uint8_t kGroupShift = 13;
constexpr uint8_t kShift16Add = 14;
constexpr uint8_t kShift16Sub = 15;
constexpr uint8_t kDoubleGroup = 16;
constexpr uint8_t kUnchanged = 0;
}  // namespace op

// Module record (type 4) fields, from the record start.
namespace modrec {
constexpr size_t kOrdinalBase = 16;  // u32
constexpr size_t kEntryName = 20;    // 32 bytes
constexpr size_t kLibraryName = 52;  // zero-terminated
}  // namespace modrec

// ---------------------------------------------------------------------------
// VMBCS.  First byte decides the length; group bytes name the group whose
// native set the following byte(s) belong to.

namespace vmbcs {
constexpr uint8_t kUcs2Group = 0x14;  // followed by the UCS-2 unit, high first

inline bool is_ascii(uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7F);
}
inline bool is_double_group(uint8_t b) { return b >= 0x10 && b <= 0x17; }
inline bool is_single_group(uint8_t b) {
  return (b >= 0x01 && b <= 0x08) || b == 0x0B || b == 0x0C || b == 0x0E ||
         b == 0x0F || (b >= 0x18 && b <= 0x1F);
}

// Optimisation group -> csid of the group's native set; -1 when none.
constexpr int kGroupCount = 20;
constexpr int kGroupCsid[kGroupCount] = {-1, 9,  1,  85, 86, 81, 2,
                                         -1, 84, -1, -1, 144, -1, -1,
                                         -1, -1, 18, 24, 26, 27};
inline int group_csid(unsigned group) {
  return group < static_cast<unsigned>(kGroupCount) ? kGroupCsid[group] : -1;
}

// Lookup code of a VMBCS character written with its group byte.
inline uint32_t code_single(uint8_t group, uint8_t b) {
  return (static_cast<uint32_t>(group) << 8) | b;
}
inline uint32_t code_double(uint8_t group, uint8_t lead, uint8_t trail) {
  return (static_cast<uint32_t>(group) << 16) |
         (static_cast<uint32_t>(lead) << 8) | trail;
}
}  // namespace vmbcs

// Output kinds 0x43-0x45 read VMBCS characters out of an entry.  Tables from
// this compiler store each character as it is written with its group byte,
// left-aligned and zero-padded: "41 00 00" for 'A', "01 E9 00" for a group 1
// character, "10 82 A0" and "14 4E 00" for double-byte and UCS-2 ones.  A
// zero byte is skipped only where a character would start; the byte(s)
// after a group byte belong to its character whatever their value.
// Computed ranges written with these kinds give the four bytes of the new
// code from the most significant, e.g. 0x00144E00 -> "14 4E 00".

// ---------------------------------------------------------------------------
// Identifier mapping tables: the body of the class 67 table holds at body
// offsets 108..211 twenty-six u32 slots, each the offset from the body start
// of one table (0: the file has no such table).  A table is {u32 count;
// u32 entry size; count entries}, sorted ascending by key for binary search.

namespace idmap {
constexpr size_t kSlots = 108;
constexpr size_t kSlotCount = 26;
constexpr size_t kSlotsEnd = kSlots + 4 * kSlotCount;  // 212

constexpr size_t kTableCount = 0;      // u32
constexpr size_t kTableEntrySize = 4;  // u32
constexpr size_t kTableEntries = 8;

enum Slot : unsigned {
  kCodePageToCsid = 0,    // direction 1, platforms 16, 32, 256 (CodeEntry)
  kCsidToCodePage = 1,    // direction 2, platforms 16, 32, 256 (CodeEntry)
  kNameToCsid = 2,        // direction 3 (NameEntry, value u16 csid, u16 flags)
  kCsidToName = 3,        // direction 4 (CodeNameEntry)
  kLanguageToLocale = 4,  // direction 5 (NameEntry, value 4 locale chars)
  kPlatformLanguageToIso = 5,  // direction 6 (NameEntry, value "en\0\0")
  kPlatformCountryToIso = 6,   // direction 8 (NameEntry, value "US\0\0")
  kIsoLanguageToPlatform = 7,  // direction 9, languages (NameEntry)
  kIsoCountryToPlatform = 8,   // direction 9, countries (NameEntry)
  kPlatformName = 9,           // direction 7 (NameEntry)
  // Code page tables of the other platforms: slot 10 + 2 * i for direction
  // 1 and 11 + 2 * i for direction 2, i indexing kOtherPlatforms.
  kOtherPlatformsFirst = 10,
  kPlatform144Direction16 = 22,  // CodeEntry
};
constexpr uint16_t kOtherPlatforms[6] = {48, 64, 80, 96, 128, 144};  // 112->64

// CodeEntry (4 bytes): u16 key, u16 value.  Sorted by key.
namespace code_entry {
constexpr size_t kKey = 0;
constexpr size_t kValue = 2;
constexpr size_t kSize = 4;
}  // namespace code_entry

// NameEntry (52 bytes): 48-byte lower-case zero-padded name (at most 47
// characters), then a 4-byte value.  Sorted by name, bytewise.
namespace name_entry {
constexpr size_t kName = 0;
constexpr size_t kNameSize = 48;
constexpr size_t kValue = 48;  // u16 csid + u16 flags, or 4 characters
constexpr size_t kFlags = 50;
constexpr size_t kSize = 52;
constexpr uint16_t kFlagUnusable = 0x1;  // name known, set not served
}  // namespace name_entry

// CodeNameEntry (52 bytes): u16 code, u16 flags, 48-byte name.  Sorted by
// code; for codes with several names the preferred name comes first.
namespace code_name_entry {
constexpr size_t kCode = 0;
constexpr size_t kFlags = 2;
constexpr size_t kName = 4;
constexpr size_t kNameSize = 48;
constexpr size_t kSize = 52;
}  // namespace code_name_entry
}  // namespace idmap

}  // namespace tlb
}  // namespace gw

#endif  // GW_CHARSVC_TLB_FORMAT_H
