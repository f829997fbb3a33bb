// A whole file mapped read-only.  The mapping is shared: every process that
// maps the same file reads the same page-cache pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "status.h"

namespace xs {

struct FileMap {
    const uint8_t *data = nullptr;
    std::size_t size = 0;
};

// 1543 when the file cannot be opened, 1548 when it is empty or not a
// regular file, 1555 when it cannot be mapped.
Status map_file(const char *path, FileMap &map);
Status unmap_file(FileMap &map);

}  // namespace xs
