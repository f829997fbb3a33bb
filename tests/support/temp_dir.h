// Test helpers: a temporary directory removed with everything in it, and
// small file utilities.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gwtest {

// Gives a test a directory of its own under /tmp that lasts as long as the object, plus helpers to
// write, read and look up files. The TempDir members turn a name into a full path with file() and
// pass it to the free functions, which also work on paths elsewhere. Writing and reading report no
// errors, so a test has to check the content or existence itself. InstallDir adds a configuration
// file and points the environment at it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/gwtest.XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // FTW_DEPTH visits the contents before their directory, which remove() needs to find empty.
    // FTW_PHYS removes a symbolic link itself instead of following it out of the tree.
    ~TempDir() {
        ::nftw(path_.c_str(), [](const char *p, const struct stat *, int, struct FTW *) {
            return ::remove(p);
        }, 16, FTW_DEPTH | FTW_PHYS);
    }
    // A copy would remove the same directory a second time, while the other object still uses it.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // The directory with a trailing '/'.
    std::string dir() const { return path_ + "/"; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

    void write(const std::string &name, const std::string &content) const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;
    // Sorted names of the entries in the directory.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

inline void write_file(const std::string &path, const std::string &content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A file that cannot be opened reads as empty text, just like an empty one; exists() tells them
// apart.
inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void TempDir::write(const std::string &name, const std::string &content) const {
    write_file(file(name), content);
}

inline std::string TempDir::read(const std::string &name) const { return read_file(file(name)); }

inline bool TempDir::exists(const std::string &name) const {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing here, whereas
    // file_exists() answers false for it.
    return ::lstat(file(name).c_str(), &st) == 0;
}

inline std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

inline bool file_exists(const std::string &path) { return ::access(path.c_str(), F_OK) == 0; }

// An install directory holding a qar.ini that points at itself, named by
// VESKO_CONNECTOR_INIT: what a session needs to open.
class InstallDir : public TempDir {
public:
    // The extra text follows the Directory line, so its keys fall into [Configuration] unless it
    // opens a section of its own.
    explicit InstallDir(const std::string &extraConfiguration = std::string()) {
        write_file(file("qar.ini"),
                   "[Configuration]\nDirectory=" + dir() + "\n" + extraConfiguration);
        ::setenv("VESKO_CONNECTOR_INIT", file("qar.ini").c_str(), 1);
    }
};

}  // namespace gwtest
