// Fuzz target over the translation engine with the real table file: the
// input chooses two character sets (and VMBCS groups), the options, the
// output size and the call form; the rest of it is the text.  Outputs and
// sources are heap blocks of exactly their size, so AddressSanitizer
// catches a read or write past either.  The result must also keep within
// the output it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "xstxt.h"

namespace {

// Character sets of the file, the pivots and UTF-8 among them, and the
// VMBCS groups that have a native set.
const uint16_t kCsids[] = {160, 256, 171, 9, 82, 81, 18, 24, 26, 27, 31, 32, 64, 77, 144, 3301, 3302, 3303, 3304,
                           3308, 3309, 85, 86, 1, 2, 7, 8};
const uint8_t kGroups[] = {1, 2, 3, 4, 5, 6, 8, 11, 16, 17, 18, 19};
const uint32_t kOptionBits = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400 | 0x2000 | 0x4000 | 0x20000;

xsTXTAnchorBlock *anchor() {
    static xsTXTAnchorBlock *a = [] {
        xsTXTTLBPath path = {};
        strncpy(path.path, XSTXT_FUZZ_TABLE, sizeof path.path - 1);
        const xsTXTInitBlock block = {&path, 0, 0};
        xsTXTAnchorBlock *made = nullptr;
        if (xsTXTInit(&made, &block) != 0) abort();
        return made;
    }();
    return a;
}

xsTXTStrSession *session(uint16_t csid, uint8_t group) {
    // Kept for the whole run (never destroyed, so still reachable at exit).
    static auto &sessions = *new std::map<uint32_t, xsTXTStrSession *>();
    const uint32_t key = static_cast<uint32_t>(csid) << 8 | group;
    auto it = sessions.find(key);
    if (it != sessions.end()) return it->second;
    xsTXTStrSession *s = nullptr;
    static const char kStar[] = "*";
    xsTXTOpenStrSession(&s, XSTXT_LOCALE_PAIR, group == 16 ? "JPja" : "****", csid, group, (group & 1) ? nullptr : kStar,
                        anchor());
    return sessions[key] = s;
}

// A handler that takes one or two source bytes and writes what fits of
// "<>" (never more than it was offered).
XSTXTSTATUS handler(xsTXTStrSession *, xsTXTStrSession *, const uint8_t *text, uint32_t textLength, uint8_t *output,
                    uint32_t outputSize, uint32_t *consumed, uint32_t *written) {
    *consumed = textLength >= 2 && (text[0] & 1) ? 2 : 1;
    *written = outputSize < 2 ? outputSize : 2;
    if (output) memcpy(output, "<>", *written);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 8) return 0;
    const uint8_t *p = data;
    const uint16_t from = kCsids[p[0] % (sizeof kCsids / sizeof kCsids[0])];
    const uint16_t to = kCsids[p[1] % (sizeof kCsids / sizeof kCsids[0])];
    const uint8_t fromGroup = from == 256 ? kGroups[p[2] % sizeof kGroups] : 1;
    const uint8_t toGroup = to == 256 ? kGroups[(p[2] >> 4) % sizeof kGroups] : 1;
    uint32_t options = (static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[4]) << 8 |
                        static_cast<uint32_t>(p[5]) << 16) & kOptionBits;
    const uint32_t outputSize = p[6] & 0x80 ? (p[6] & 0x7F) * 64u + p[7] : p[6] & 0x7F;
    const uint8_t form = p[7] & 3;  // 0, 1: the long form; 2 xsTXTnCpyXlate; 3 xsTXTCpyXlate
    const bool terminated = p[7] & 4;
    data += 8;
    size -= 8;

    xsTXTStrSession *destination = session(to, toGroup);
    xsTXTStrSession *source = session(from, fromGroup);
    if (!destination || !source) return 0;

    // The text in a block of its own size; a terminated one with its
    // terminator (a zero unit at an even offset covers a Unicode one too).
    std::vector<uint8_t> *text = new std::vector<uint8_t>(data, data + size);
    if (terminated || form == 3) {
        if (text->size() % 2) text->push_back(0);
        text->insert(text->end(), {0, 0});
    }
    text->shrink_to_fit();
    const uint32_t length = terminated ? 0xFFFFFFFFu : static_cast<uint32_t>(size);

    if (form >= 2) {
        // The short forms take no output size: the caller guarantees room
        // for the worst case, a substitution or one table entry per byte.
        const std::size_t room = (text->size() + 4) * 32;
        uint8_t *output = static_cast<uint8_t *>(malloc(room));
        if (form == 2) xsTXTnCpyXlate(destination, source, output, text->data(), length, p[3] & 0x2E);
        else xsTXTCpyXlate(destination, source, output, text->data(), p[3] & 0x2C);
        free(output);
        delete text;
        return 0;
    }

    const bool allocate = options & 0x200;
    uint8_t *output = nullptr;
    if (allocate && (p[4] & 0x80)) {
        void *block = nullptr;
        xsTXTMemAllocate(outputSize ? outputSize : 1, 0, &block);
        output = static_cast<uint8_t *>(block);
    } else if (!allocate) {
        output = static_cast<uint8_t *>(malloc(outputSize ? outputSize : 1));
    }
    const xsTXTXlateOptions opts = {options, 0, nullptr, nullptr, nullptr};
    const xsTXTXlateHandlers handlers = {handler, handler};
    xsTXTXlateResult result;
    const XSTXTSTATUS status = xsTXTCpyXlateExt(destination, source, output, allocate && !output ? 0 : outputSize,
                                                text->data(), &length, &opts, &handlers, &result);
    if (status == 0) {
        if (result.flags & 0x10) {
            // The library's block: read it whole.
            uint8_t sum = 0;
            for (uint32_t i = 0; i < result.outputBytes; ++i) sum += static_cast<uint8_t *>(result.output)[i];
            asm volatile("" : : "r"(sum));
            xsTXTMemFree(result.output);
            output = nullptr;  // taken over
        } else if (result.outputBytes > outputSize) {
            __builtin_trap();  // more output reported than there was room for
        }
    } else if (allocate) {
        output = nullptr;  // the library freed or kept it; it is no longer ours
    }
    if (!allocate) free(output);
    delete text;
    return 0;
}
