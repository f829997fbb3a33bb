// What a session or translation slot owns besides its tables: allocated
// blocks, loaded libraries and sub-sessions, each released in its own way
// when the owner closes.
#pragma once

#include <cstdint>

#include "status.h"

namespace xs {

// Second byte of a node's kind word: what the data word owns.
constexpr uint32_t kOwnsBlock = 0x8000;    // freed
constexpr uint32_t kOwnsLibrary = 0x2000;  // unloaded
constexpr uint32_t kOwnsSession = 0x4000;  // closed

// Entries with a fixed identity (low bits of the kind word).
constexpr uint32_t kFarEastGroup = 0x305;
constexpr uint32_t kCompanionSession = 17199;

struct ModuleNode {
    ModuleNode *next;
    uint32_t kind;
    uintptr_t data;
};

struct ModuleList {
    bool initialised;
    ModuleNode *first;
};

// Adds an entry at the head; 1555 when memory runs out (the caller still
// owns what `data` names then).
Status module_list_add(ModuleList &list, uint32_t kind, uintptr_t data);

// The data word of the first entry of the kind; false when there is none.
bool module_list_find(const ModuleList &list, uint32_t kind, uintptr_t &data);

// Releases every entry as its kind says and empties the list.
void module_list_release(ModuleList &list);

}  // namespace xs
