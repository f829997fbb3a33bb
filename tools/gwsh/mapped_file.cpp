// Mapping a file for reading.
#include "mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gwsh {

// Maps a regular file into memory for reading. open() fills in the pointer and size that data()
// exposes, and views taken from data() end with the object, because the destructor unmaps.
MappedFile::~MappedFile() {
    if (data_ && size_) ::munmap(data_, size_);
}

bool MappedFile::open(const std::string &path, std::string &error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    // mmap rejects a length of zero, so an empty file succeeds with no mapping and an empty view.
    if (size_ > 0) {
        void *p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            error = path + ": " + std::strerror(errno);
            // Keeps data() empty after the failure.
            size_ = 0;
            ::close(fd);
            return false;
        }
        ::madvise(p, size_, MADV_SEQUENTIAL);
        // The mapping stays valid once the descriptor is closed.
        data_ = p;
    }
    ::close(fd);
    return true;
}

}  // namespace gwsh
