// Named shared memory between processes, built on POSIX shared memory
// objects.  See docs/shared_memory_and_pipes.md for the layout and lifetime.
#pragma once

#include <string>

#include "gwapi.h"

namespace gw {

// Every object lives in the shm namespace under this prefix.
constexpr const char kShmemPrefix[] = "/vesko.shm.";

// Maps an object name (see object_name.h) into the shm namespace: the prefix
// followed by the name, every byte outside [A-Za-z0-9._-] written as '%' and
// two upper-case hex digits, so a name can never hold '/' or climb out of
// the namespace, and distinct names stay distinct.
std::string shmem_object_path(const std::string &name);

}  // namespace gw
