// The machine-wide registry of loaded table files.  Every process that
// loads a table file records the file's path in a small POSIX shared memory
// object whose name comes from a hash of the path, so that processes agree
// on one name per file; the table image itself is the file mapped
// read-only, whose pages the page cache shares among the processes.
//
// A path owns one of eight slots (hash + 0 .. hash + 7): the first whose
// object holds the path, else the first free one.  A slot whose object
// holds another path is taken and skipped.  Each slot has a named mutex
// that serialises the protocol on it.  The object counts its holders; the
// last holder to leave removes it.  A process that ends without leaving
// keeps the count up, which only means the object stays, still naming the
// same path, for the next process that loads that file.
#pragma once

#include <cstdint>
#include <string>

#include "status.h"

namespace xs {

constexpr int kRegistrySlots = 8;
constexpr std::size_t kRegistryPathSize = 261;  // the path with its terminator

// Hash of a path: h starts as the first byte, then h = h * 511 + c for every
// byte c, the first included (an empty path hashes to 0).
uint32_t path_hash(const char *path);

// "-VSKCS-XXXXXXXX-MEM9" for the hash plus the slot.
std::string registry_name(uint32_t hash, int slot);
// The name of the slot's mutex: "XSTXT9" followed by the registry name.
std::string registry_mutex_name(const std::string &registryName);
// The name the table image goes under: the registry name with "-TLB9" for
// its suffix.
std::string data_name(const std::string &registryName);

struct RegistryEntry {
    std::string name;  // registry name, at most 64 characters
    void *view = nullptr;
    int slot = -1;
    bool existed = false;  // another holder had registered the path before us
    int owner = 0;         // the process counted in; a forked child does not count
};

// Finds or creates the entry of the path and counts this process in.
// 1838/1840 for mutex failures, 1555 when no slot can be had.
Status registry_acquire(const char *path, RegistryEntry &entry);

// Counts this process out, removing the entry with its last holder.  In a
// forked child that inherited the entry it only unmaps: the child was never
// counted in.
Status registry_release(RegistryEntry &entry);

}  // namespace xs
