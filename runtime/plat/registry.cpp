// The system registry, kept in a text file.
//
// Location: the file named by the environment variable VESKO_REGISTRY, else
// $HOME/.config/vesko/registry.  Without HOME, a directory only the user can
// reach: $XDG_RUNTIME_DIR/vesko/registry when XDG_RUNTIME_DIR is private,
// else vesko-<uid>/registry in $TMPDIR (or /tmp), that directory created
// with mode 0700 and refused (538) unless it is ours, a real directory and
// closed to others; a name anybody can predict in a shared directory must
// not let another user plant values.  Missing directories along the path
// are created on the first write.
//
// Whatever its location, a store is read only when it is a regular file
// owned by the user or by the administrator (root), and neither the store
// nor its lock file is opened through a symbolic link; anything else
// answers 538.
//
// Key paths separate key names with '\', as registry paths do ('/' is an
// ordinary character in them).  A path beginning with '\' is taken from the
// root without that backslash; any other path lies below
// "Software\Vesko\Components\".  Empty key names (doubled or trailing
// backslashes) are skipped.  Key and value names compare without regard to
// ASCII case; a key keeps the spelling it was created with.  A key exists
// when it was created itself or when a key below it was.  A null value name
// is the key's unnamed value.
//
// File format, one item per line:
//   # comment (comments and empty lines are not kept when the store is written)
//   [Software\Vesko\Components\App]
//   "Value name"=sz:"data"
// A key line holds the path between "[" and the last "]"; control bytes and
// '%' appear in it as %XX.  Names and data are enclosed in double quotes
// with the escapes \\ \" \n \r \t and \xHH for other control bytes; other
// bytes stand as they are.  The type is a word: "sz" (text) for new values;
// the type of an existing value is kept when it is set.  A store that does
// not follow this format is not touched: reading and writing answer 538.
//
// Writers hold an exclusive lock (flock on "<store>.lock", which stays
// beside the store) while they read, change and replace the store.  The new
// store is written to a temporary file in the same directory and renamed
// over the old one, so readers, which take no lock, always see a whole store.
//
// The store is read no further than 4 MiB (kStoreMax), so a device or a
// huge file named as the store costs no more memory than that.
//
// Running out of memory answers 258 and leaves the store as it was.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"
#include "plat/ascii.h"
#include "plat/cancel.h"
#include "plat/descriptor.h"
#include "plat/guard.h"

namespace gw {
namespace {

constexpr char kComponentsKey[] = "Software\\Vesko\\Components\\";
constexpr mode_t kNewStoreMode = 0644;
// Bound on the store, which may name anything (a device that never ends, a
// huge file): a bigger store is not read (538), and a write that would make
// it bigger is refused (539).
constexpr std::size_t kStoreMax = std::size_t(4) << 20;

struct RegValue {
    std::string name;
    std::string type;
    std::string data;
};

struct RegKey {
    std::string path;  // key names joined by '\'
    std::vector<RegValue> values;
};

using Store = std::vector<RegKey>;

GWSTATUS from_errno(int error, GWSTATUS otherwise) {
    return (error == EACCES || error == EPERM) ? GWE_REG_ACCESS_DENIED : otherwise;
}

// Ours, a directory (not a link to one), and closed to group and others.
bool is_private_directory(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// The directory of the store when HOME is not set; empty when there is no
// private one.
std::string private_directory() {
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && is_private_directory(runtime))
        return std::string(runtime) + "/vesko";
    const char *temp = getenv("TMPDIR");
    const std::string base = temp && temp[0] == '/' ? temp : "/tmp";
    const std::string dir = base + "/vesko-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return is_private_directory(dir) ? dir : std::string();
}

// False when the store has no place the user may trust.
bool store_path(std::string &path) {
    const char *named = getenv("VESKO_REGISTRY");
    const char *home = getenv("HOME");
    if (named && *named) {
        path = named;
    } else if (home && *home) {
        path = std::string(home) + "/.config/vesko/registry";
    } else {
        const std::string dir = private_directory();
        if (dir.empty()) return false;
        path = dir + "/registry";
    }
    return true;
}

// A store another user could have written is not trusted.
bool trusted_store(const struct stat &st) {
    return S_ISREG(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0);
}

// Joins the non-empty key names of a path with single backslashes.
std::string normalise(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// The full key path of a caller's key path; false for no key.
bool full_key_path(const char *keyPath, std::string &out) {
    if (!keyPath) return false;
    out = keyPath[0] == '\\' ? normalise(keyPath + 1) : normalise(std::string(kComponentsKey) + keyPath);
    return !out.empty();
}

RegKey *find_key(Store &store, std::string_view path) {
    for (RegKey &key : store)
        if (ascii_equal_nocase(key.path, path)) return &key;
    return nullptr;
}

bool key_exists(const Store &store, std::string_view path) {
    for (const RegKey &key : store)
        if (ascii_starts_with_nocase(key.path, path) &&
            (key.path.size() == path.size() || key.path[path.size()] == '\\'))
            return true;
    return false;
}

std::vector<RegValue>::iterator find_value(RegKey &key, std::string_view name) {
    auto it = key.values.begin();
    while (it != key.values.end() && !ascii_equal_nocase(it->name, name)) ++it;
    return it;
}

// --- text form -----------------------------------------------------------

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

void put_hex(std::string &out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

void put_key_line(std::string &out, std::string_view path) {
    out += '[';
    for (char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (is_control(u) || c == '%') {
            out += '%';
            put_hex(out, u);
        } else {
            out += c;
        }
    }
    out += "]\n";
}

void put_quoted(std::string &out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (is_control(static_cast<unsigned char>(c))) {
                out += "\\x";
                put_hex(out, static_cast<unsigned char>(c));
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string serialise(const Store &store) {
    std::string out = "# Vesko Connector registry; keys below HKEY_LOCAL_MACHINE.\n";
    for (const RegKey &key : store) {
        out += '\n';
        put_key_line(out, key.path);
        for (const RegValue &value : key.values) {
            put_quoted(out, value.name);
            out += '=';
            out += value.type;
            out += ':';
            put_quoted(out, value.data);
            out += '\n';
        }
    }
    return out;
}

bool decode_hex_pair(std::string_view text, std::size_t at, char &out) {
    if (at + 1 >= text.size()) return false;
    const int high = hex_digit(text[at]);
    const int low = hex_digit(text[at + 1]);
    if (high < 0 || low < 0) return false;
    out = static_cast<char>(high * 16 + low);
    return true;
}

bool parse_key_path(std::string_view text, std::string &out) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        char c;
        if (!decode_hex_pair(text, i + 1, c)) return false;
        path += c;
        i += 2;
    }
    out = normalise(path);
    return !out.empty();
}

bool parse_quoted(std::string_view line, std::size_t &pos, std::string &out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) return false;
        const char escape = line[pos++];
        switch (escape) {
        case '\\': case '"': out += escape; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            char byte;
            if (!decode_hex_pair(line, pos, byte)) return false;
            out += byte;
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

bool is_type_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool parse_value_line(std::string_view line, RegValue &value) {
    std::size_t pos = 0;
    if (!parse_quoted(line, pos, value.name)) return false;
    if (pos >= line.size() || line[pos++] != '=') return false;
    const std::size_t typeStart = pos;
    while (pos < line.size() && is_type_char(line[pos])) ++pos;
    if (pos == typeStart) return false;
    value.type.assign(line.substr(typeStart, pos - typeStart));
    if (pos >= line.size() || line[pos++] != ':') return false;
    return parse_quoted(line, pos, value.data) && pos == line.size();
}

bool parse(std::string_view text, Store &store) {
    std::size_t current = 0;  // index + 1 of the key the value lines belong to
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;

        if (line[0] == '[') {
            std::string path;
            if (line.size() < 2 || line.back() != ']' ||
                !parse_key_path(line.substr(1, line.size() - 2), path))
                return false;
            RegKey *key = find_key(store, path);
            if (!key) {
                store.push_back(RegKey{path, {}});
                key = &store.back();
            }
            current = static_cast<std::size_t>(key - store.data()) + 1;
        } else if (line[0] == '"' && current) {
            RegValue value;
            if (!parse_value_line(line, value)) return false;
            RegKey &key = store[current - 1];
            const auto it = find_value(key, value.name);
            if (it != key.values.end())
                *it = std::move(value);
            else
                key.values.push_back(std::move(value));
        } else {
            return false;
        }
    }
    return true;
}

// --- the store file ------------------------------------------------------

// Reads and parses the store.  A store that does not exist is empty and
// sets missing.  Answers 544 when access is denied, 538 when the store
// cannot be read, is bigger than kStoreMax or is not in the store format.
GWSTATUS load(const std::string &path, Store &store, bool &missing, mode_t &mode) {
    missing = false;
    mode = kNewStoreMode;
    // Non-blocking, so that a FIFO named as the store cannot stall the open;
    // it is refused below like any other store that is not a regular file.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            missing = true;
            return GW_OK;
        }
        return from_errno(errno, GWE_REG_READ_UPDATE);
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return from_errno(errno, GWE_REG_READ_UPDATE);
    if (!trusted_store(st)) return GWE_REG_READ_UPDATE;
    mode = st.st_mode & 07777;
    std::string text;
    char chunk[8192];
    ssize_t got;
    while ((got = read(fd.get(), chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > kStoreMax) return GWE_REG_READ_UPDATE;
    }
    if (got < 0) return from_errno(errno, GWE_REG_READ_UPDATE);
    return parse(text, store) ? GW_OK : GWE_REG_READ_UPDATE;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Replaces the store file: 544 when access is denied, 539 otherwise,
// including a store that would be bigger than kStoreMax.
// Everything that allocates happens before the temporary file exists, so
// running out of memory leaves none behind.
GWSTATUS save(const std::string &path, const Store &store, mode_t mode) {
    const std::string text = serialise(store);
    if (text.size() > kStoreMax) return GWE_REG_MISSING_KEY;
    std::string temp = path + ".XXXXXX";
    Descriptor fd(mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return from_errno(errno, GWE_REG_MISSING_KEY);
    const bool written =
        write_all(fd.get(), text) && fchmod(fd.get(), mode) == 0 && fsync(fd.get()) == 0;
    int error = written ? 0 : errno;
    const int closeError = fd.close();
    if (!error) error = closeError;
    if (!error && rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (!error) return GW_OK;
    unlink(temp.c_str());
    return from_errno(error, GWE_REG_MISSING_KEY);
}

// Creates the directories along dir; answers 0 or the errno of the failure.
int make_directories(const std::string &dir) {
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos < dir.size() && dir[pos] != '/') continue;
        const std::string prefix = dir.substr(0, pos);
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

// Exclusive lock of the writers of one store.
class WriterLock {
public:
    WriterLock() = default;
    ~WriterLock() {
        if (fd_ < 0) return;
        CancelOff off;
        close(fd_);  // closing releases the flock
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    GWSTATUS acquire(const std::string &storePath) {
        fd_ = open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                   0666);
        if (fd_ < 0) return from_errno(errno, GWE_REG_READ_UPDATE);
        while (flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR) return GWE_REG_MISSING_KEY;
        return GW_OK;
    }

private:
    int fd_ = -1;
};

GWSTATUS set_value(const char *keyPath, const char *valueName, const char *data) {
    std::string keyName;
    if (!full_key_path(keyPath, keyName)) return GWE_REG_READ_UPDATE;
    std::string path;
    if (!store_path(path)) return GWE_REG_READ_UPDATE;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const int error = make_directories(path.substr(0, slash));
        if (error) return from_errno(error, GWE_REG_READ_UPDATE);
    }

    WriterLock lock;
    GWSTATUS status = lock.acquire(path);
    if (status != GW_OK) return status;
    Store store;
    bool missing = false;
    mode_t mode = kNewStoreMode;
    status = load(path, store, missing, mode);
    if (status != GW_OK) return status;

    // The key is created or opened first, as for any registry write.
    RegKey *key = find_key(store, keyName);
    const bool created = key == nullptr;
    if (created) {
        store.push_back(RegKey{keyName, {}});
        key = &store.back();
    }
    const std::string name = valueName ? valueName : "";
    const auto value = find_value(*key, name);
    GWSTATUS result = GW_OK;
    if (data && *data) {
        if (value != key->values.end())
            value->data = data;
        else
            key->values.push_back(RegValue{name, "sz", data});
    } else if (value != key->values.end()) {
        key->values.erase(value);
    } else {
        result = GWE_REG_MISSING_KEY;  // no such value to delete
        if (!created) return result;
    }
    status = save(path, store, mode);
    return status != GW_OK ? status : result;
}

GWSTATUS get_value(const char *keyPath, const char *valueName, char *buffer, uint32_t size) {
    if (!buffer || size == 0) return GWE_REG_MISSING_KEY;
    buffer[0] = '\0';
    std::string keyName;
    if (!full_key_path(keyPath, keyName)) return GWE_REG_READ_UPDATE;
    Store store;
    bool missing = false;
    mode_t mode;
    std::string path;
    if (!store_path(path)) return GWE_REG_READ_UPDATE;
    const GWSTATUS status = load(path, store, missing, mode);
    if (status != GW_OK) return status;
    if (!key_exists(store, keyName)) return GWE_REG_READ_UPDATE;
    RegKey *key = find_key(store, keyName);
    if (!key) return GWE_REG_NO_VALUE;
    const auto value = find_value(*key, valueName ? valueName : "");
    if (value == key->values.end()) return GWE_REG_NO_VALUE;
    if (value->data.size() + 1 > size) return GWE_REG_MISSING_KEY;
    std::memcpy(buffer, value->data.c_str(), value->data.size() + 1);
    return GW_OK;
}

}  // namespace
}  // namespace gw

extern "C" {

GWAPI GWSTATUS GWRegistrySetString(const char *keyPath, const char *valueName,
                                   const char *data) {
    return gw::guarded(gw::GWE_MEMORY, [&] { return gw::set_value(keyPath, valueName, data); });
}

GWAPI GWSTATUS GWRegistryGetString(const char *keyPath, const char *valueName, char *buffer,
                                   uint32_t size) {
    // get_value empties the buffer before anything that can fail.
    return gw::guarded(gw::GWE_MEMORY,
                       [&] { return gw::get_value(keyPath, valueName, buffer, size); });
}

GWAPI GWSTATUS GWRegistryRemoveString(const char *keyPath, const char *valueName) {
    return gw::guarded(gw::GWE_MEMORY, [&] { return gw::set_value(keyPath, valueName, nullptr); });
}

}  // extern "C"
