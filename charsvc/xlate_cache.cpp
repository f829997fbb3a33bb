/*
 * Keeps compiled lookups and flat maps per table library, building them on first request and
 * handing out the same object afterwards. A flat map is filled by running a compiled lookup over
 * whole code ranges, so a later translation can index an entry directly. One mutex guards both
 * lists of a cache, and another guards the creation of the cache itself.
 */
#include "xlate_cache.h"

#include <atomic>

#include "table_library.h"
#include "tlb_format.h"

namespace xs {

using namespace gw::tlb;

namespace {

// The length goes in the top byte and the first byte lowest: 41 00 packs to 0x02000041. A packed
// entry is therefore never 0, which is left to mean that the map has no answer.
uint32_t pack(const uint8_t *bytes, int n) {
    if (n < 1 || n > 3) return 0;
    uint32_t v = static_cast<uint32_t>(n) << 24;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return v;
}

bool ascii_run(uint32_t code) { return code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0x7F); }

}  // namespace

// The caller must hold mutex_. Descriptors are matched by address, not content.
const CompiledLookup *LookupCache::lookup_locked(const TableImage &image, const uint8_t *descriptor) {
    for (const auto &l : lookups_)
        if (l->descriptor() == descriptor) return l.get();
    lookups_.push_back(std::make_unique<CompiledLookup>(image, descriptor));
    return lookups_.back().get();
}

const CompiledLookup *LookupCache::lookup(const TableImage &image, const uint8_t *descriptor) {
    std::lock_guard<std::mutex> lock(mutex_);
    return lookup_locked(image, descriptor);
}

const FlatMap *LookupCache::flat(const TableImage &image, const uint8_t *descriptor, FlatDomain domain,
                                 uint8_t group, bool unitOutput, bool asciiCopy) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calls the locked form because mutex_ is already held and std::mutex cannot be taken twice by
    // one thread.
    const CompiledLookup *lookup = lookup_locked(image, descriptor);
    const uint8_t kind = lookup->outputKind();
    const bool groupMatters = kind >= out::kVmbcs1 && kind <= out::kVmbcs3;
    // Output kinds that ignore the group store 0, so sessions of different groups share one map.
    const FlatKey key = {descriptor, domain, groupMatters ? group : uint8_t(0), unitOutput, asciiCopy};
    for (const auto &f : flats_)
        if (f.first == key) return f.second.get();

    auto map = std::make_unique<FlatMap>();
    map->lowCount = domain == FlatDomain::kBytes ? 0x100 : 0x10000;
    if (domain == FlatDomain::kVmbcs) {
        map->highBase = 0x100000;
        map->highCount = 0x50000;
    }
    map->entries.assign(static_cast<size_t>(map->lowCount) + map->highCount, 0);
    uint8_t bytes[kMaxEmit];
    auto fill = [&](uint32_t base, uint32_t low, uint32_t high) {
        lookup->for_each(low, high, [&](uint32_t code, const Match &m) {
            map->entries[base + (code - low)] = pack(bytes, emit(kind, m, key.group, bytes));
        });
    };
    fill(0, 0, map->lowCount - 1);
    // The high range follows the low one in the same array: code 0x128850 lands at index 0x10000 +
    // 0x28850.
    if (map->highCount) fill(map->lowCount, map->highBase, map->highBase + map->highCount - 1);
    // Runs after the table fill so that these copies replace what the table gave.
    if (asciiCopy) {
        for (uint32_t c = 0; c < 0x80; ++c) {
            if (!ascii_run(c)) continue;
            const uint8_t unit[2] = {static_cast<uint8_t>(c), 0};
            map->entries[c] = pack(unit, unitOutput ? 2 : 1);
        }
    }
    // Sound marks go to the full path, which pairs them with a kana before.
    if (domain == FlatDomain::kUnits)
        for (uint32_t mark : {0x3099u, 0x309Au, 0x309Bu, 0x309Cu, 0xFF9Eu, 0xFF9Fu}) map->entries[mark] = 0;
    for (uint32_t e : map->entries) {
        if (!e) continue;
        const unsigned length = FlatMap::length(e);
        if (map->uniform == 0) map->uniform = length;
        if (map->uniform != length) {
            // Mixed lengths are reported as 0, and the break keeps a later entry from setting
            // uniform again.
            map->uniform = 0;
            break;
        }
    }
    flats_.emplace_back(key, std::move(map));
    return flats_.back().second.get();
}

namespace {

std::mutex g_create;

}  // namespace

LookupCache &lookup_cache(xsTXTTableLibrary *library) {
    std::atomic<LookupCache *> &slot = library->lookups;
    LookupCache *cache = slot.load(std::memory_order_acquire);
    if (cache) return *cache;
    std::lock_guard<std::mutex> lock(g_create);
    // Another thread may have created the cache while this one waited for the lock, so the slot is
    // read again.
    cache = slot.load(std::memory_order_acquire);
    if (!cache) {
        cache = new LookupCache();
        slot.store(cache, std::memory_order_release);
    }
    return *cache;
}

// No thread may still be using the cache or anything obtained from it, since its maps and lookups
// go with it.
void destroy_lookup_cache(xsTXTTableLibrary *library) {
    delete library->lookups.exchange(nullptr);
}

}  // namespace xs
