/*
 * Runs a translation call from argument checks to result. A call goes from translate to
 * translate_checked, which fixes the source text, has choose_slot fill a WorkSlot and gives it to
 * translate_with; that settles who owns the output block and runs the pass. Without a joining
 * table, translate_through_unicode makes two translate_with passes around a temporary Unicode
 * session. The blockTaken flag of CallInput is the shared state that decides who frees a block the
 * caller gave. translate_short skips files, allocation and pivoting.
 */
#include "xlate_call.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "table_library.h"
#include "tlb_format.h"
#include "xlate_engine.h"

namespace xs {

using namespace gw::tlb;

namespace {

// Bits of CallInput::options. engine_flags turns some into engine flags; the others steer the code
// here.
constexpr uint32_t kOptNoTerm = 0x1;
constexpr uint32_t kOptStopFull = 0x2;
constexpr uint32_t kOptPad = 0x8;
constexpr uint32_t kOptHandler1 = 0x10;
constexpr uint32_t kOptRawLength = 0x20;
constexpr uint32_t kOptSubstitute = 0x40;
constexpr uint32_t kOptNoPivot = 0x80;
constexpr uint32_t kOptUnused100 = 0x100;
constexpr uint32_t kOptAllocate = 0x200;
constexpr uint32_t kOptKeepSize = 0x400;
constexpr uint32_t kOptSourceFile = 0x800;
constexpr uint32_t kOptDestFile = 0x1000;
constexpr uint32_t kOptEngine2 = 0x2000;
constexpr uint32_t kOptExtended = 0x20000;
constexpr uint32_t kOptHandler2 = 0x40000;

// Bits merged into result.flags beside the engine's own. kResFilled has to equal the engine's
// kResultFilled (0x200), as translate_with tests for it in the flags a pass returns.
constexpr uint32_t kResAllocated = 0x10;
constexpr uint32_t kResNoMemory = 0x20;
constexpr uint32_t kResWriteFile = 0x40;
constexpr uint32_t kResReadFile = 0x80;
constexpr uint32_t kResHandler = 0x100;
constexpr uint32_t kResFilled = 0x200;
constexpr uint32_t kResTruncated = 0x400;

// The tests run from the outside in, each guarding the next dereference. choose_slot and the pivot
// read anchor->library unchecked, so this must come before them.
bool session_ok(const xsTXTStrSession *s) {
    return s && anchor_valid(s->anchor) && s->anchor->library &&
           s->anchor->library->signature == kLibrarySignature;
}

// Two bits work inversely: a terminator is the default, and characters are dropped unless 0x40
// asks for substitution. Options 0 give kEngTerminate and kEngDrop; 0x48 gives kEngPad alone.
uint32_t engine_flags(uint32_t options) {
    uint32_t flags = 0;
    if (!(options & (kOptNoTerm | kOptPad | kOptRawLength))) flags |= kEngTerminate;
    if (options & kOptPad) flags |= kEngPad;
    if (!(options & kOptSubstitute)) flags |= kEngDrop;
    if (options & kOptStopFull) flags |= kEngStopWhenFull;
    if (options & kOptExtended) flags |= kEngExtended;
    return flags;
}

// Bytes of a terminated text before its terminator.
uint32_t counted_length(const void *text, bool units) {
    // Units are tested as byte pairs because one zero byte is normal in them: 41 00 is a letter,
    // and only 00 00 on a unit boundary ends the text. The count serves the size estimate; the
    // pass looks for the end itself.
    const uint8_t *p = static_cast<const uint8_t *>(text);
    size_t n = 0;
    if (units) {
        while (p[n] | p[n + 1]) n += 2;
    } else {
        n = strlen(static_cast<const char *>(text));
    }
    return n > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(n);
}

// The whole content of a file in a new block.
Status read_file(const char *path, uint8_t *&data, uint32_t &size) {
    data = nullptr;
    size = 0;
    FILE *f = path ? fopen(path, "rb") : nullptr;
    if (!f) return kFileNotFound;
    size_t used = 0, room = 4096;
    uint8_t *buffer = static_cast<uint8_t *>(malloc(room));
    // A read that leaves room means end of file or an error; a full buffer means there may be
    // more. A file of exactly 4096 bytes fills the first block, grows it to 8192, reads 0 more and
    // stops.
    while (buffer) {
        used += fread(buffer + used, 1, room - used, f);
        if (used < room) break;
        // Doubling from 4096 reaches 0x80000000 here; once more would pass what the 32-bit size
        // can hold. Such a file is reported as out of memory.
        if (room >= 0x7FFFFFFF) {  // larger than a length can say
            free(buffer);
            buffer = nullptr;
            break;
        }
        room *= 2;
        uint8_t *grown = static_cast<uint8_t *>(realloc(buffer, room));
        // A failed realloc leaves the old block alive, so it is freed here; the null buffer then
        // ends the loop.
        if (!grown) free(buffer);
        buffer = grown;
    }
    // The error state has to be read before fclose ends the stream.
    const bool failed = buffer && ferror(f);
    fclose(f);
    if (!buffer) return kNoMemory;
    if (failed) {
        free(buffer);
        return kFileNotFound;
    }
    data = buffer;
    size = static_cast<uint32_t>(used);
    return kOk;
}

// One call with a chosen slot.
Status translate_with(const CallInput &in, const WorkSlot &work, const uint8_t *text, uint32_t length,
                      xsTXTXlateResult &result) {
    // The output goes to one of three places: the caller's fixed buffer, a block handed back in
    // the result (0x200), or a temporary block written to a file (0x1000), which wins over 0x200
    // and leaves the caller's block alone.
    const uint32_t options = in.options;
    uint8_t *output = static_cast<uint8_t *>(in.output);
    uint32_t size = in.outputSize;
    const bool allocate = options & kOptAllocate;
    const bool toFile = options & kOptDestFile;
    if ((allocate || toFile) && size == 0) {
        // The count goes into a copy, so the pass still receives kToTerminator as its length.
        uint32_t n = length;
        if (n == kToTerminator) n = counted_length(text, in.source->csid == kCsidUnicode);
        size = estimate_output(in.source->csid, in.destination->csid, n);
    }
    // With option 0x200 a block the caller gives becomes the library's: it
    // may be reallocated and is handed back in the result.
    const bool owned = toFile || allocate;
    // At least 1 byte is asked for, since malloc(0) may return null and would look like a lack of
    // memory.
    if (toFile || (allocate && !output)) {
        output = static_cast<uint8_t *>(malloc(size ? size : 1));
        if (!output) {
            result.flags |= kResNoMemory;
            return kNoMemory;
        }
    } else if (allocate) {
        // Set before the realloc: from here on each failure path frees the block in this function,
        // and translate must not free it again.
        in.blockTaken = true;
        if (in.outputSize == 0) {
            uint8_t *grown = static_cast<uint8_t *>(realloc(output, size ? size : 1));
            if (!grown) {
                free(output);
                result.flags |= kResNoMemory;
                return kNoMemory;
            }
            output = grown;
        }
    } else if (!output) {
        return kArgument;
    }

    PassInput pass;
    pass.destination = in.destination;
    pass.source = in.source;
    pass.work = &work;
    pass.output = output;
    pass.outputSize = size;
    pass.text = text;
    pass.length = length;
    pass.engineFlags = engine_flags(options);
    // The built-in engine does not read this; run_pass hands it to a module as 1 or 0.
    pass.mainEngine = !(options & kOptEngine2);
    PassResult r;
    Status status = run_pass(pass, r);
    // Only a block owned here can grow, and only once. If the second pass is still short, the
    // result is marked truncated below.
    if (status == xskTXTWarnTruncated && owned) {
        // The 4 spare bytes matter because the engine asks for room for the descriptor's longest
        // output before each mapped character: with a longest output of 3 and a last character of
        // 1 byte, an exact fit would be refused. The sum is 64-bit so that a need near 0xFFFFFFFF
        // is rejected instead of wrapping.
        const uint64_t grownSize = static_cast<uint64_t>(r.needed) + 4;
        uint8_t *grown = grownSize <= 0xFFFFFFF0u ? static_cast<uint8_t *>(realloc(output, grownSize)) : nullptr;
        if (!grown) {
            free(output);
            result.flags |= kResNoMemory;
            return kNoMemory;
        }
        output = grown;
        pass.output = output;
        pass.outputSize = size = static_cast<uint32_t>(grownSize);
        // run_pass adds to the counters, so without a fresh result the first attempt would be
        // counted twice.
        r = PassResult();
        status = run_pass(pass, r);
    }
    // Cut-off output counts as success; the caller learns of it from kResTruncated alone.
    if (status == xskTXTWarnTruncated || (r.flags & kResFilled)) {
        r.flags |= kResTruncated;
        status = kOk;
    }
    result.sourceBytes += r.sourceBytes;
    result.outputBytes += r.produced;
    result.charsRead += r.charsRead;
    result.charsTranslated += r.charsTranslated;
    result.flags |= r.flags;
    if (status != kOk) {
        if (owned) free(output);
        return status;
    }
    if (toFile) {
        FILE *f = in.destinationFile ? fopen(in.destinationFile, "wb") : nullptr;
        bool written = f && fwrite(output, 1, r.produced, f) == r.produced;
        // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed
        // write.
        if (f && fclose(f) != 0) written = false;
        free(output);
        if (!written) {
            result.flags |= kResWriteFile;
            return xskTXTErrWriteFile;
        }
        return kOk;
    }
    if (allocate) {
        // With 0x400 the block is cut to the bytes produced, though not below the size the caller
        // gave: a block of 24 holding 10, with outputSize 0, shrinks to 10. If shrinking fails the
        // larger block is kept.
        if (options & kOptKeepSize) {
            const uint32_t keep = r.produced > in.outputSize ? r.produced : in.outputSize;
            if (keep > 0 && keep < size) {
                uint8_t *shrunk = static_cast<uint8_t *>(realloc(output, keep));
                if (shrunk) output = shrunk;
            }
        }
        result.output = output;
        result.flags |= kResAllocated;
    }
    return kOk;
}

// Source to Unicode into an allocated block, then Unicode to destination.
Status translate_through_unicode(const CallInput &in, const uint8_t *text, uint32_t length,
                                 xsTXTXlateResult &result) {
    xsTXTStrSession *unicode = nullptr;
    static const char kAny[4] = {'*', '*', '*', '*'};
    // This session is the destination of the first pass and the source of the second, so it stays
    // open until both are done.
    Status status = open_session(unicode, XSTXT_LOCALE_PAIR, kAny, kCsidUnicode, 1, nullptr, in.source->anchor, 0);
    if (status != kOk) return status;

    // A null output makes translate_with allocate the middle text itself. The file option is
    // cleared so that this text does not land in the caller's destination file.
    CallInput first = in;
    first.destination = unicode;
    first.output = nullptr;
    first.outputSize = 0;
    first.options = (in.options & ~(kOptPad | kOptUnused100 | kOptKeepSize | kOptDestFile)) | kOptAllocate | kOptNoPivot;
    xsTXTXlateResult one = {};
    WorkSlot work;
    status = choose_slot(unicode, in.source, work);
    if (status == kOk) status = translate_with(first, work, text, length, one);
    if (status != kOk) {
        free(one.output);
        close_session(unicode);
        return status;
    }
    // The second pass reads the first one's bytes, its terminator left out.
    uint32_t middle = one.outputBytes;
    const uint8_t *mid = static_cast<const uint8_t *>(one.output);
    // Two letters arrive as 41 00 42 00 00 00, 6 bytes, and go on as 4.
    if (!(first.options & (kOptNoTerm | kOptRawLength)) && middle >= 2 && mid[middle - 1] == 0 && mid[middle - 2] == 0)
        middle -= 2;

    CallInput second = in;
    second.source = unicode;
    second.options = (in.options & ~(kOptSourceFile | kOptUnused100)) | kOptNoPivot;
    xsTXTXlateResult two = {};
    status = choose_slot(in.destination, unicode, work);
    if (status == kOk) status = translate_with(second, work, mid, middle, two);
    // The second pass worked on a copy of the input. Without copying the flag back, translate
    // could free a block already freed or handed out.
    in.blockTaken = second.blockTaken;
    free(one.output);
    close_session(unicode);
    result.output = two.output;
    // What was read is counted by the first pass, what was written by the second. The first pass's
    // kResAllocated is masked out because its block is freed here.
    result.sourceBytes = one.sourceBytes;
    result.charsRead = one.charsRead;
    result.outputBytes = two.outputBytes;
    result.charsTranslated = two.charsTranslated;
    result.flags = (one.flags & ~kResAllocated) | two.flags;
    return status;
}

// The long form, its arguments checked.
Status translate_checked(const CallInput &in, xsTXTXlateResult &result) {
    if (!session_ok(in.destination) || !session_ok(in.source)) return kArgument;
    // An option that calls for a handler without supplying one is refused before a file is read or
    // a block allocated.
    if (((in.options & kOptHandler1) && !(in.handlers && in.handlers->first)) ||
        ((in.options & kOptHandler2) && !(in.handlers && in.handlers->second))) {
        result.flags |= kResHandler;
        return kArgument;
    }
    const uint8_t *text = static_cast<const uint8_t *>(in.text);
    uint32_t length = in.length;
    uint8_t *fileData = nullptr;
    // The file's content replaces both the text and the length the caller passed.
    if (in.options & kOptSourceFile) {
        const Status status = read_file(in.sourceFile, fileData, length);
        if (status != kOk) {
            result.flags |= status == kNoMemory ? kResNoMemory : kResReadFile;
            return status;
        }
        text = fileData;
    } else if (!text) {
        return kArgument;
    }

    WorkSlot work;
    Status status = choose_slot(in.destination, in.source, work);
    if (status == kOk) {
        // Handlers go in after choose_slot, which resets the whole slot. The engine prefers
        // handler1 to the module's fallback.
        if (in.options & kOptHandler1) work.handler1 = in.handlers->first;
        if (in.options & kOptHandler2) work.handler2 = in.handlers->second;
        status = translate_with(in, work, text, length, result);
    } else if ((status == kNoTable || status == kBadTable) && !(in.options & kOptNoPivot)) {
        // Only a missing or unsuitable table leads here; a failure inside a pass is final. The
        // pivot calls translate_with directly, so it cannot pivot again.
        status = translate_through_unicode(in, text, length, result);
    }
    free(fileData);
    return status;
}

}  // namespace

uint32_t estimate_output(uint16_t s, uint16_t d, uint32_t n) {
    // Computed in 64 bits and clamped, so large inputs do not wrap. For 10 bytes: 36 to VMBCS, 12
    // from Unicode to another set, 24 to Unicode, 40 otherwise. Odd sizes are rounded up: 3 bytes
    // to VMBCS give 15, then 16.
    const uint64_t bytes = n;
    uint64_t size;
    if (d == kCsidVmbcs) size = 3 * (bytes + 2);
    else if (s == kCsidUnicode) size = bytes + 2;
    else if (d == kCsidUnicode) size = 2 * (bytes + 2);
    else size = 2 * bytes + 20;
    if ((d == kCsidVmbcs || s == kCsidUnicode) && (size & 1)) ++size;
    return size > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(size);
}

Status choose_slot(xsTXTStrSession *destination, xsTXTStrSession *source, WorkSlot &work) {
    work = WorkSlot();
    const uint16_t s = source->csid, d = destination->csid;
    const bool sPivot = s == kCsidUnicode || s == kCsidVmbcs;
    const uint16_t partner = sPivot ? d : s;
    xsTXTStrSession *dst = destination, *src = source;
    // True only when both sides are Unicode or VMBCS. Neither session then supplies the table; the
    // library's own pivot session does, or there is none.
    if (partner == kCsidUnicode || partner == kCsidVmbcs) {
        xsTXTTableLibrary *library = source->anchor->library;
        dst = src = partner == kCsidUnicode ? library->pivotUnicode : library->pivotVmbcs;
        if (!dst) return kNoTable;
    }
    xsTXTStrSession *owner;
    unsigned index;
    if (s == kCsidUnicode) owner = dst, index = 0;
    else if (s == kCsidVmbcs) owner = src, index = 1;
    else if (d == kCsidUnicode) owner = src, index = 0;
    else if (d == kCsidVmbcs) owner = src, index = 1;
    else owner = dst, index = 2;

    xsTXTXlateSlot &slot = owner->slots[index];
    const uint8_t *table = slot.table;
    if (!table) return kNoTable;
    // A table names its two character sets and serves both directions: the forward descriptor sits
    // at a fixed place, the reverse one at an offset stored in the table, hence the bounds check
    // below.
    const uint16_t first = rd16(table + th::kCsid), second = rd16(table + th::kSecondCsid);
    if (!((first == s && second == d) || (first == d && second == s))) return kBadTable;

    xsTXTTableLibrary *library = owner->anchor->library;
    const uint8_t *descriptor =
        first == s ? table + th::kForwardDescriptor : table + rd32(table + th::kReverseDescriptor);
    if (!in_image(library->image, descriptor, desc::kSize)) return kBadTable;

    work.library = library;
    work.table = table;
    work.descriptor = descriptor;
    // The group comes from the VMBCS side when only the source is VMBCS, otherwise from the
    // destination.
    work.group = (s == kCsidVmbcs && d != kCsidVmbcs) ? source->group : destination->group;
    work.substitution = destination->substitution;
    work.slot = &slot;
    const Binding::Routines &module = slot.binding.kinds[0];
    // A non-null main routine makes run_pass give the whole pass to the module.
    work.moduleMain = module.main;
    work.moduleFallback = module.fallback;
    work.moduleValue = module.value;
    return kOk;
}

Status translate(const CallInput &in, xsTXTXlateResult &result) {
    const Status status = translate_checked(in, result);
    // Covers failures before translate_with took the block, such as a bad session or an unreadable
    // source file. With a destination file the block stays the caller's.
    if (status != kOk && (in.options & kOptAllocate) && !(in.options & kOptDestFile) && in.output && !in.blockTaken)
        free(in.output);
    return status;
}

Status translate_short(xsTXTStrSession *destination, xsTXTStrSession *source, void *output, const void *text,
                       uint32_t length, uint32_t engineFlags) {
    if (!session_ok(destination) || !session_ok(source) || !output || !text) return kArgument;
    WorkSlot work;
    const Status status = choose_slot(destination, source, work);
    if (status != kOk) return status;
    PassInput pass;
    pass.destination = destination;
    pass.source = source;
    pass.work = &work;
    pass.output = static_cast<uint8_t *>(output);
    // No limit is enforced, so the caller must provide enough room for the whole output.
    pass.outputSize = kUnbounded;
    pass.text = static_cast<const uint8_t *>(text);
    pass.length = length;
    // Without a terminator, kEngPad is set so that the engine still stops at a zero in the source;
    // it writes no padding when the output is unbounded.
    pass.engineFlags = (engineFlags & (kEngTerminate | kEngDrop | kEngPad | kEngExtended)) |
                       ((engineFlags & kEngTerminate) ? 0 : kEngPad);
    pass.mainEngine = false;
    PassResult r;
    return run_pass(pass, r) == kOk ? kOk : kArgument;
}

}  // namespace xs
