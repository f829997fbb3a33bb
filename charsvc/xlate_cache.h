// Per table file: the compiled lookups of the descriptors translations have
// used, and flat tables that give a character's whole output in one read.
//
// A flat table holds, for every code of a domain (the byte values, the
// 16-bit codes, and for VMBCS sources also the codes of the double-byte
// groups 0x10 to 0x14), the output bytes packed into one word: the length
// (1 to 3) in the top byte and the bytes from the lowest.  0 means the code
// takes the engine's full path (not found, an action, a longer output).
// Tables are built on first use from the range records themselves and kept
// until the table file is released; building and finding them is guarded by
// a mutex, reading them needs none (they never change once published).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "table_image.h"
#include "xlate_lookup.h"

struct xsTXTTableLibrary;

namespace xs {

enum class FlatDomain : uint8_t {
    kBytes,  // codes 0 to 0xFF
    kUnits,  // codes 0 to 0xFFFF
    kVmbcs,  // codes 0 to 0xFFFF and 0x100000 to 0x14FFFF
};

struct FlatMap {
    std::vector<uint32_t> entries;
    uint32_t lowCount = 0;   // codes below it index directly
    uint32_t highBase = 0;   // then codes highBase .. highBase + highCount - 1
    uint32_t highCount = 0;
    unsigned uniform = 0;    // the length of every entry that is not 0, or 0 when they differ

    uint32_t get(uint32_t code) const {
        if (code < lowCount) return entries[code];
        const uint32_t k = code - highBase;
        return k < highCount ? entries[lowCount + k] : 0;
    }
    static unsigned length(uint32_t packed) { return packed >> 24; }
};

class LookupCache {
public:
    // The compiled lookup of a descriptor (which must lie in the image).
    const CompiledLookup *lookup(const TableImage &image, const uint8_t *descriptor);

    // The flat table of a descriptor over a domain.  `group` matters for the
    // VMBCS output kinds; `unitOutput` says the destination is Unicode and
    // `asciiCopy` that ASCII runs are copied (both bake the ASCII codes in).
    const FlatMap *flat(const TableImage &image, const uint8_t *descriptor, FlatDomain domain, uint8_t group,
                        bool unitOutput, bool asciiCopy);

private:
    struct FlatKey {
        const uint8_t *descriptor;
        FlatDomain domain;
        uint8_t group;
        bool unitOutput, asciiCopy;
        bool operator==(const FlatKey &o) const {
            return descriptor == o.descriptor && domain == o.domain && group == o.group &&
                   unitOutput == o.unitOutput && asciiCopy == o.asciiCopy;
        }
    };
    const CompiledLookup *lookup_locked(const TableImage &image, const uint8_t *descriptor);

    std::mutex mutex_;
    std::vector<std::unique_ptr<CompiledLookup>> lookups_;
    std::vector<std::pair<FlatKey, std::unique_ptr<FlatMap>>> flats_;
};

// The cache of a table library, created on first use.
LookupCache &lookup_cache(xsTXTTableLibrary *library);

// Frees it (when the table library is destroyed).
void destroy_lookup_cache(xsTXTTableLibrary *library);

}  // namespace xs
