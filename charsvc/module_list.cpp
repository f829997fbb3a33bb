/*
 * Keeps a singly linked list of owned resources: adding puts a node at the head, lookup walks from
 * there, and release takes the entries apart newest first, guided by the owner bits of their kind.
 */
#include "module_list.h"

#include <dlfcn.h>

#include <cstdlib>

#include "xstxt.h"

namespace xs {

Status module_list_add(ModuleList &list, uint32_t kind, uintptr_t data) {
    ModuleNode *node = static_cast<ModuleNode *>(calloc(1, sizeof(ModuleNode)));
    if (!node) return kNoMemory;
    node->kind = kind;
    node->data = data;
    node->next = list.first;
    list.first = node;
    list.initialised = true;
    return kOk;
}

// When a kind occurs twice the newest entry wins; on false `data` is left untouched.
bool module_list_find(const ModuleList &list, uint32_t kind, uintptr_t &data) {
    for (const ModuleNode *node = list.first; node; node = node->next)
        if (node->kind == kind) {
            data = node->data;
            return true;
        }
    return false;
}

void module_list_release(ModuleList &list) {
    ModuleNode *node = list.first;
    list.first = nullptr;
    while (node) {
        ModuleNode *next = node->next;
        // Kind 17199 is 0x432F, so its 0x4000 bit closes a session; 0x305 has no owner bit, so
        // only its node is freed.
        if (node->data) {
            if (node->kind & kOwnsSession)
                xsTXTCloseStrSession(reinterpret_cast<xsTXTStrSession *>(node->data));
            else if (node->kind & kOwnsLibrary)
                dlclose(reinterpret_cast<void *>(node->data));
            else if (node->kind & kOwnsBlock)
                free(reinterpret_cast<void *>(node->data));
        }
        free(node);
        node = next;
    }
    list.initialised = false;
}

}  // namespace xs
