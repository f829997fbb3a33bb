/*
 * Maps a regular file read-only and releases it again; the caller keeps the FileMap until it
 * passes it to unmap_file.
 */
#include "file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xs {

Status map_file(const char *path, FileMap &map) {
    map = FileMap();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kFileNotFound;
    struct stat st;
    // An empty file is refused here because mmap rejects a length of zero.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return kBadTable;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void *view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives its descriptor.
    close(fd);
    if (view == MAP_FAILED) return kNoMemory;
    map.data = static_cast<const uint8_t *>(view);
    map.size = size;
    return kOk;
}

Status unmap_file(FileMap &map) {
    Status status = kOk;
    if (map.data && munmap(const_cast<uint8_t *>(map.data), map.size) != 0) status = kUnmap;
    // Cleared even after a failure, so a repeated call does nothing.
    map = FileMap();
    return status;
}

}  // namespace xs
