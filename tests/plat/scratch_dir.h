// A temporary directory for tests that work on real files, removed with
// everything in it when the test ends.
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

namespace gwtest {

class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/gwplat.XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~ScratchDir() {
        if (!path_.empty())
            nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    bool ok() const { return !path_.empty(); }
    // The directory, without a trailing '/'.
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

    void write(const std::string &name, const std::string &content) const {
        std::ofstream(file(name), std::ios::binary) << content;
    }
    std::string read(const std::string &name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    static int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
        return remove(path);
    }
    std::string path_;
};

}  // namespace gwtest
