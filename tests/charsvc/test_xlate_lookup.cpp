// Lookups through range records, and the output kinds, on hand-made chains.
#include <gtest/gtest.h>

#include "table_image.h"
#include "xlate_chain.h"
#include "xlate_lookup.h"

namespace tlbtest {
namespace {

using Bytes = std::vector<uint8_t>;

// A descriptor followed by its chain, as an image of its own.
struct LookupImage {
    // image.base points into this vector, so its storage must not be reallocated once the
    // constructor is done. A copy of the struct would still refer to the original's buffer.
    Bytes bytes;
    xs::TableImage image;
    LookupImage(uint8_t kind, uint8_t action, const std::vector<Rec> &records) {
        // The last two bytes are the little-endian offset from the descriptor to its first record:
        // 4, the descriptor's own length, because the chain follows directly.
        bytes = {kind, action, 4, 0};
        const Bytes chain = chain_bytes(records);
        bytes.insert(bytes.end(), chain.begin(), chain.end());
        // Taken only after the insert above, which may move the vector's storage.
        image.base = bytes.data();
        image.size = bytes.size();
    }
};

// The output of `code`, or "none" when nothing matches.
std::string lookup(uint8_t kind, const std::vector<Rec> &records, uint32_t code, uint8_t group = 0) {
    // The action byte is fixed at 0 because find and emit are called directly here, and a miss is
    // reported as "none".
    LookupImage li(kind, 0, records);
    // The descriptor sits at offset 0, so its address equals the image's base. li is declared
    // first and therefore outlives the lookup.
    xs::CompiledLookup lookup(li.image, li.bytes.data());
    xs::Match m;
    if (!lookup.find(code, m)) return "none";
    // emit is given no buffer size, so the buffer must have room for its largest output.
    uint8_t out[xs::kMaxEmit];
    const int n = xs::emit(lookup.outputKind(), m, group, out);
    // A negative count means the output kind cannot be written, as for kind 0x33. This keeps it
    // distinct from an empty output, which would give an empty string.
    if (n < 0) return "unwritable";
    std::string hex;
    for (int i = 0; i < n; ++i) {
        char b[12];
        snprintf(b, sizeof b, "%02x", out[i]);
        hex += b;
    }
    return hex;
}

// Holds one entry per code, in code order. With a plain size in entryByte, data needs (high - low
// + 1) * entryByte bytes: for 0x10 to 0x12 with size 2, code 0x11 is index 1 and gets bytes 2 and
// 3 of the data.
Rec array(uint32_t low, uint32_t high, uint8_t entryByte, Bytes data) {
    Rec r;
    r.type = 0;
    r.entryByte = entryByte;
    r.low = low;
    r.high = high;
    r.data = std::move(data);
    return r;
}

// Unlike an array, data holds a single entry shared by the whole range, so its length does not
// depend on low and high.
Rec constant(uint32_t low, uint32_t high, uint8_t entryByte, Bytes data) {
    Rec r = array(low, high, entryByte, std::move(data));
    r.type = 2;
    return r;
}

// Here entryByte carries the operand's format and data the operand itself: 0x01 is a byte, 0x82 a
// 16-bit unit, 0x84 a 32-bit word. Operations that use no operand (1, 11 and 12) are given format
// 0 and empty data.
Rec computed(uint32_t low, uint32_t high, uint8_t operation, uint8_t format, Bytes operand) {
    Rec r = array(low, high, format, std::move(operand));
    r.type = 3;
    r.operation = operation;
    return r;
}

// Low byte first, as the records store numbers: word(0x100) is 00 01 00 00. The casts cut each
// shifted value to a byte and avoid a narrowing error in the braces.
Bytes word(uint32_t x) { return {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)}; }

struct Case {
    const char *what;
    uint8_t kind;
    std::vector<Rec> records;
    uint32_t code;
    std::string expected;
    // Kept last and defaulted so that rows can leave it out; only the rows about a character's own
    // group set it.
    uint8_t group = 0;
};

TEST(XlateLookup, RecordTypesOperationsAndOutputKinds) {
    // Expected strings list bytes in output order, so units and words appear low byte first. "add"
    // gives 0x41 + 0x100 = 0x141, written 4101; "shift 16 subtract" gives 0x410000 - 1 = 0x40FFFF,
    // written ffff4000. Kinds 0x01 and 0x43 write a computed code high byte first instead: 0x1234
    // becomes 1234, and 0x4E00 or'ed with 0x140000 becomes 144e00.
    const std::vector<Case> cases = {
        {"array entry", 0x81, {array(0x10, 0x12, 2, {1, 2, 3, 4, 5, 6})}, 0x11, "0304"},
        {"array below its range", 0x81, {array(0x10, 0x12, 2, {1, 2, 3, 4, 5, 6})}, 0x0F, "none"},
        {"array above its range", 0x81, {array(0x10, 0x12, 2, {1, 2, 3, 4, 5, 6})}, 0x13, "none"},
        {"sorted list hit", 0x81, {sorted_list({{5, {0xAA}}, {9, {0xBB}}, {0x10000, {0xCC}}}, 1)}, 9, "bb"},
        {"sorted list wide key", 0x81, {sorted_list({{5, {0xAA}}, {9, {0xBB}}, {0x10000, {0xCC}}}, 1)}, 0x10000, "cc"},
        {"sorted list miss", 0x81, {sorted_list({{5, {0xAA}}, {9, {0xBB}}}, 1)}, 7, "none"},
        {"constant", 0x81, {constant(0x20, 0x2F, 1, {0x6B})}, 0x25, "6b"},
        {"first matching record wins", 0x81,
         {sorted_list({{0x21, {0x01}}}, 1), constant(0x20, 0x2F, 1, {0x6B})}, 0x21, "01"},
        {"later record when the first misses", 0x81, {array(0x10, 0x11, 1, {1, 2}), constant(0x20, 0x2F, 1, {0x6B})},
         0x2F, "6b"},
        {"placeholder skipped", 0x81, {Rec{4}, constant(0x20, 0x2F, 1, {0x6B})}, 0x20, "6b"},
        {"unknown record ends the chain", 0x81, {Rec{9}, constant(0x20, 0x2F, 1, {0x6B})}, 0x20, "none"},
        // Computed ranges, written as a unit (0x82), a word (0x84) or bytes.
        {"add", 0x82, {computed(0x41, 0x5A, 2, 0x84, word(0x100))}, 0x41, "4101"},
        {"subtract", 0x82, {computed(0x141, 0x15A, 3, 0x84, word(0x100))}, 0x142, "4200"},
        {"multiply (byte operand)", 0x84, {computed(1, 9, 4, 0x01, {3})}, 5, "0f000000"},
        {"divide (unit operand)", 0x84, {computed(1, 99, 5, 0x82, {4, 0})}, 21, "05000000"},
        {"divide by zero matches nothing", 0x84, {computed(1, 99, 5, 0x82, {0, 0})}, 21, "none"},
        {"shift left", 0x84, {computed(1, 99, 6, 0x01, {16})}, 0x41, "00004100"},
        {"shift right", 0x84, {computed(1, 0xFFFF, 7, 0x01, {4})}, 0x1230, "23010000"},
        {"and", 0x84, {computed(1, 0xFFFF, 8, 0x84, word(0xFF))}, 0x1234, "34000000"},
        {"or", 0x84, {computed(1, 0xFFFF, 9, 0x84, word(0x10000))}, 0x1234, "34120100"},
        {"or group, second byte zero", 0x84, {computed(1, 0xFFFF, 10, 0x01, {0x10})}, 0x41, "41101000"},
        {"or group, second byte set", 0x84, {computed(1, 0xFFFF, 10, 0x01, {0x10})}, 0x8241, "41821000"},
        {"low byte after a low second byte", 0x82, {computed(1, 0xFFFF, 11, 0, {})}, 0x1041, "41"},
        {"low unit after a high second byte", 0x82, {computed(1, 0xFFFF, 11, 0, {})}, 0x8241, "8241"},
        {"group shift", 0x84, {computed(1, 0xFFFF, 13, 0x01, {0x14})}, 0x4E00, "00004e14"},
        {"shift 16 add", 0x84, {computed(1, 0xFFFF, 14, 0x01, {5})}, 0x41, "05004100"},
        {"shift 16 subtract", 0x84, {computed(1, 0xFFFF, 15, 0x01, {1})}, 0x41, "ffff4000"},
        {"double group", 0x82, {computed(1, 0xFFFF, 16, 0x01, {1})}, 0x8241, "00418202"},
        {"shift 16, control second byte", 0x84, {computed(1, 0xFFFF, 1, 0, {})}, 0x0541, "00004100"},
        {"shift 16", 0x84, {computed(1, 0xFFFF, 1, 0, {})}, 0x2141, "00004121"},
        {"unchanged", 0x84, {computed(1, 0xFFFF, 12, 0, {})}, 0x1234, "34120000"},
        {"computed code as bytes, nonzero", 0x01, {computed(1, 0xFFFF, 2, 0x84, word(0))}, 0x1234, "1234"},
        {"computed code as VMBCS", 0x43, {computed(1, 0xFFFF, 9, 0x84, word(0x140000))}, 0x4E00, "144e00"},
        {"unreadable operand format", 0x84, {computed(1, 9, 2, 0x03, {1})}, 5, "none"},
        // Output kinds of entries.
        {"nonzero bytes", 0x01, {array(1, 1, 3, {0, 0x41, 0})}, 1, "41"},
        {"two bytes", 0x02, {array(1, 1, 2, {0x82, 0})}, 1, "8200"},
        {"four bytes", 0x04, {array(1, 1, 4, {1, 2, 3, 4})}, 1, "01020304"},
        {"up to a zero byte", 0x25, {array(1, 1, 4, {0x8E, 0xA1, 0, 7})}, 1, "8ea1"},
        {"whole entry", 0x81, {array(1, 1, 3, {0, 1, 0})}, 1, "000100"},
        {"unit", 0x82, {array(1, 1, 0x82, {0x42, 0x30})}, 1, "4230"},
        {"two units", 0x82, {array(1, 1, 0xA4, {0x4B, 0x30, 0x99, 0x30})}, 1, "4b309930"},
        {"two units, first zero", 0x82, {array(1, 1, 0xA4, {0, 0, 0x99, 0x30})}, 1, "9930"},
        {"word", 0x84, {array(1, 1, 0x84, {1, 2, 3, 4})}, 1, "01020304"},
        {"unit in the high half", 0x84, {array(1, 1, 0xA2, {0x34, 0x12})}, 1, "00003412"},
        {"by size 1", 0x24, {array(1, 1, 1, {0x41})}, 1, "41"},
        {"by size 2", 0x24, {array(1, 1, 2, {0x41, 0})}, 1, "4100"},
        {"by size 3", 0x24, {array(1, 1, 3, {0, 0x41, 0})}, 1, "004100"},
        {"unknown kind", 0x33, {array(1, 1, 1, {0x41})}, 1, "unwritable"},
        // VMBCS characters out of an entry.
        {"VMBCS ASCII", 0x43, {array(1, 1, 3, {0x41, 0, 0})}, 1, "41"},
        {"VMBCS group character", 0x43, {array(1, 1, 3, {0x01, 0xE9, 0})}, 1, "01e9"},
        {"VMBCS own group drops the group byte", 0x43, {array(1, 1, 3, {0x01, 0xE9, 0})}, 1, "e9", 1},
        {"VMBCS own group keeps it below 0x80", 0x43, {array(1, 1, 3, {0x01, 0x41, 0})}, 1, "0141", 1},
        {"VMBCS double-byte", 0x43, {array(1, 1, 3, {0x10, 0x82, 0xA0})}, 1, "1082a0"},
        {"VMBCS own double-byte group", 0x43, {array(1, 1, 3, {0x10, 0x82, 0xA0})}, 1, "82a0", 0x10},
        {"VMBCS own group, no lead byte", 0x43, {array(1, 1, 3, {0x10, 0x41, 0x42})}, 1, "104142", 0x10},
        {"VMBCS UCS-2 group keeps zero bytes", 0x43, {array(1, 1, 3, {0x14, 0x00, 0x41})}, 1, "140041"},
        {"VMBCS one character of two", 0x43, {array(1, 1, 4, {0x41, 0x01, 0xE9, 0})}, 1, "41"},
        {"VMBCS two characters", 0x44, {array(1, 1, 4, {0x41, 0x01, 0xE9, 0})}, 1, "4101e9"},
        {"VMBCS three, zeros skipped", 0x45, {array(1, 1, 6, {0x41, 0, 0x42, 0, 0x43, 0})}, 1, "414243"},
    };
    // Each row gets a fresh image and lookup, and EXPECT lets the remaining rows run after a
    // mismatch.
    for (const Case &c : cases) EXPECT_EQ(lookup(c.kind, c.records, c.code, c.group), c.expected) << c.what;
}

TEST(XlateLookup, ManyRangesAndAListFindTheSameAsTheChain) {
    // Ranges out of code order, then a list: the index must agree with a
    // walk of the chain for every code.
    std::vector<Rec> records;
    // The test before the decrement makes r run from 19 down to 0 without wrapping. Each range
    // covers the first 8 codes of a block of 16, leaving gaps, and its value r + 1 tells which
    // range answered.
    for (uint32_t r = 20; r-- > 0;) records.push_back(constant(r * 16, r * 16 + 7, 1, {static_cast<uint8_t>(r + 1)}));
    // Key 3 also lies in the range 0 to 7, which comes earlier in the chain, so 0xEE must not
    // appear. Key 12 falls in a gap, and 400 lies beyond the last range, which ends at 311.
    records.push_back(sorted_list({{3, {0xEE}}, {12, {0xDD}}, {400, {0xCC}}}, 1));
    for (uint32_t code = 0; code < 420; ++code) {
        std::string want = "none";
        char b[12];
        // Code 35 is 3 into block 2, so "03" is expected. The limit 320 is 20 blocks of 16;
        // without it, codes such as 336 would be expected to match.
        if (code % 16 < 8 && code < 320) {
            snprintf(b, sizeof b, "%02x", code / 16 + 1);
            want = b;
        } else if (code == 12) {
            want = "dd";
        } else if (code == 400) {
            want = "cc";
        }
        EXPECT_EQ(lookup(0x81, records, code), want) << code;
    }
}

TEST(XlateLookup, RecordsOutsideTheImageEndTheChain) {
    // The entry for code 1 is present in the 4 bytes given, yet the lookup must miss: the record's
    // whole claimed extent counts, not just the entry wanted.
    Rec r = array(1, 1000, 4, {1, 2, 3, 4});  // claims 4000 bytes of entries
    EXPECT_EQ(lookup(0x81, {r}, 1), "none");
    Rec list = sorted_list({{5, {1}}}, 1);
    // Raised after the list is built, so the data still holds one key. Key 5 is really there, but
    // the claimed 5000 keys run past the image and the record must not match.
    list.keyCount = 5000;
    EXPECT_EQ(lookup(0x81, {list}, 5), "none");
}

}  // namespace
}  // namespace tlbtest
