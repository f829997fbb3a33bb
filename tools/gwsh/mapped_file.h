// A file read whole through a read-only mapping.
#pragma once

#include <string>
#include <string_view>

namespace gwsh {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // False with a message (errno's text) when it cannot be read.
    bool open(const std::string &path, std::string &error);
    std::string_view data() const { return {static_cast<const char *>(data_), size_}; }

private:
    void *data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace gwsh
