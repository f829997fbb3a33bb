// Named shared memory between processes, built on POSIX shared memory
// objects.  See docs/shared_memory_and_pipes.md for the layout and lifetime.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "gwapi.h"

namespace gw {

// Every object lives in the shm namespace under this prefix.
constexpr const char kShmemPrefix[] = "/vesko.shm.";

// The start of an object's first page, which the caller's bytes follow on
// the next page.  Only the creator writes it before `ready`; afterwards
// `holders` is read and written under `guard` alone.
struct ShmemHeader {
    uint32_t magic;
    uint32_t size;                // the creator's size, in bytes after the header
    std::atomic<uint32_t> ready;  // set last by the creator
    uint32_t holders;             // records holding the object; 0 = on its way out
    pthread_mutex_t guard;        // robust: a holder that ends holding it leaves it to the next
};

// Maps an object name (see object_name.h) into the shm namespace: the prefix
// followed by the name, every byte outside [A-Za-z0-9._-] written as '%' and
// two upper-case hex digits, so a name can never hold '/' or climb out of
// the namespace, and distinct names stay distinct.
std::string shmem_object_path(const std::string &name);

}  // namespace gw
