// Configuration files (INI): reading entries and rewriting them in place.
//
// Matching:
//   - A section starts at the first non-empty line that begins, ignoring
//     case, with "[name]" and ends at the next line beginning with "[".
//   - An entry is a line that begins, ignoring case, with the key directly
//     followed by "=" or by the end of the line.  Nothing is trimmed: blanks
//     around the key, the "=" or the value belong to them, so "Key = v" is
//     not an entry of "Key".
//   - A line ends at "\n"; a "\r" just before it counts as part of the
//     line end, so files written on Windows read the same.
//
// Bounds (ini_file.h): a line holds at most kIniLineMax bytes before its
// line end and a file at most kIniFileMax bytes, so that a huge line or a
// device named as the file costs no more than that much memory.  A file
// beyond them cannot be read to its end (below).  Setting an entry whose
// line would be too long answers 540; an update that would take the file
// past its bound answers 535 and leaves it as it was.
//
// Rewriting copies the file into a temporary file beside it and renames
// that over the original, so a reader sees either the old or the new file;
// a file we may not write is left alone (536).  A missing file is written
// under a temporary name too and linked into place, which fails when another
// process has created the file meanwhile; that file is then rewritten, so
// neither process loses its entry.
// Every byte other than the changed entry is kept, including a missing line
// feed at the end of the file; a line feed is added only where new text has
// to follow such a last line.  A replaced entry keeps the line end of the
// line it replaces; inserted lines end with "\n".  A symbolic link is
// followed, so the file it points to is the one rewritten.
//
// Sizes: GWINIGetString writes at most size bytes and always terminates the
// value; a value that does not fit is cut to size - 1 bytes.  With a null
// key it delivers the section's entries (non-empty lines not beginning with
// ';'), each followed by a NUL, and one further NUL; only entries that fit
// whole, with room for the final NUL, are delivered.
//
// Sections, keys and values cannot hold a line break (the entry would turn
// into other lines); setting one answers 540.
//
// A file that cannot be read to its end answers 535, for reading as for
// rewriting; a rewrite then leaves the file as it was.  Running out of
// memory answers 258 and leaves no temporary file behind.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codes.h"
#include "plat/ascii.h"
#include "plat/cancel.h"
#include "plat/guard.h"
#include "plat/ini_file.h"
#include "plat/plat_state.h"

namespace gw {

std::string ini_temp_name(const std::string &path, unsigned number) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find('.', nameStart);
    return path.substr(0, dot) + std::to_string(number) + ".tmp";
}

namespace {

constexpr char kExplicitSection[] = "VeskoConnector";
constexpr char kConfigFile[] = "qar.ini";
constexpr unsigned kMaxTempNumber = 99999;
// Mode of a new configuration file, less the umask.
constexpr mode_t kNewFileMode = 0666;
// The groupware runtime is always asked with a buffer of this size.
constexpr int kGroupwareValueSize = 80;

struct FileCloser {
    void operator()(FILE *file) const {
        CancelOff off;
        fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct Line {
    std::string text;  // without the line end
    std::string end;   // "\n", "\r\n", or "" for a last line without one

    bool empty() const { return text.empty(); }
};

// Reads lines within kIniLineMax and the file within kIniFileMax.
class LineReader {
public:
    explicit LineReader(FILE *file) : file_(file) {}
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // False at the end of the file, on a read failure and past a bound, and
    // from then on: after a failure the stream may stand inside a line.
    bool next(Line &line) {
        if (done_) return false;
        // Room for a line at the bound and its "\r\n".
        char buffer[kIniLineMax + 2];
        std::size_t length = 0;
        int c;
        while ((c = getc_unlocked(file_)) != EOF) {
            if (++total_ > kIniFileMax || length == sizeof buffer) return fail();
            buffer[length++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        if (c == EOF && (ferror(file_) || length == 0)) {
            done_ = true;
            failed_ = ferror(file_) != 0;
            return false;
        }
        std::size_t endLength = 0;
        if (length > 0 && buffer[length - 1] == '\n')
            endLength = (length > 1 && buffer[length - 2] == '\r') ? 2 : 1;
        if (length - endLength > kIniLineMax) return fail();
        line.text.assign(buffer, length - endLength);
        line.end.assign(buffer + length - endLength, endLength);
        return true;
    }

    // The file could not be read to its end.
    bool failed() const { return failed_; }

private:
    bool fail() {
        done_ = failed_ = true;
        return false;
    }

    FILE *file_;
    std::size_t total_ = 0;  // bytes read so far
    bool done_ = false;
    bool failed_ = false;
};

// Writes lines, supplying the line feed that a copied last line lacked when
// anything follows it.
class LineWriter {
public:
    explicit LineWriter(FILE *file) : file_(file) {}

    void line(std::string_view text, std::string_view end) {
        put(text);
        put(end);
        open_ = end.empty() && (!text.empty() || open_);
    }
    void line(const Line &l) { line(l.text, l.end); }
    bool ok() const { return ok_; }
    // Bytes written so far.
    std::size_t size() const { return size_; }

private:
    void put(std::string_view bytes) {
        if (bytes.empty()) return;
        if (open_) {
            write("\n");
            open_ = false;
        }
        write(bytes);
    }
    void write(std::string_view bytes) {
        if (ok_ && fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) ok_ = false;
        size_ += bytes.size();
    }

    FILE *file_;
    std::size_t size_ = 0;
    bool open_ = false;  // the last line written has no line end yet
    bool ok_ = true;
};

bool is_header(const Line &line, const std::string &header) {
    return !line.empty() && ascii_starts_with_nocase(line.text, header);
}

bool is_boundary(const Line &line) { return !line.empty() && line.text[0] == '['; }

bool is_entry(const Line &line, std::string_view key) {
    return ascii_starts_with_nocase(line.text, key) &&
           (line.text.size() == key.size() || line.text[key.size()] == '=');
}

bool has_line_break(const char *text) { return std::strpbrk(text, "\r\n") != nullptr; }

std::string header_of(const char *section) { return std::string("[") + section + "]"; }

std::string entry_of(const char *key, const char *value) {
    return std::string(key) + "=" + value;
}

// What an update does to a file: set or remove the key's entry.
struct Change {
    std::string header;  // "[section]"
    const char *key;
    bool remove;
    std::string entry;   // "key=value" when setting
};

// Copies text into a buffer of size bytes (size > 0), cut to fit and
// terminated.  Answers the number of bytes copied.
std::size_t copy_cut(char *out, uint32_t size, std::string_view text) {
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

// The file a call works on, after a null file argument has been resolved
// to the runtime's own configuration.
struct Target {
    std::string path;
    const char *section = nullptr;
};

// Answers 534 when a null file leads to no configuration file.
GWSTATUS resolve(const char *file, const char *section, Target &target) {
    const PlatState &state = plat();
    if (file) {
        target.path = plat_config_path(file);
        target.section = section;
    } else if (state.flags & GWPLAT_SECTION) {
        target.path = state.explicitFile;
        target.section = kExplicitSection;
    } else if (state.flags & GWPLAT_QARINI) {
        target.path = plat_config_path(kConfigFile);
        target.section = section;
    } else {
        return GWE_INI_MISSING_KEY;
    }
    return GW_OK;
}

// In the groupware modes the groupware runtime answers lookups without a
// file before any configuration file does.
bool groupware_lookup(const char *key, char *value, uint32_t size) {
    const uint32_t flags = plat().flags;
    if (!key || (flags & GWPLAT_SECTION) || !(flags & (GWPLAT_GROUPWARE | GWPLAT_EXPLICIT)))
        return false;
    const OSGetEnvironmentStringFn lookup = groupware_environment();
    if (!lookup) return false;
    char found[kGroupwareValueSize + 1] = {};
    if (!lookup(key, found, kGroupwareValueSize)) return false;
    copy_cut(value, size, std::string_view(found, strnlen(found, kGroupwareValueSize)));
    return true;
}

// Appends one entry of a section listing; false once an entry does not fit.
bool list_add(char *out, uint32_t size, std::size_t &used, std::string_view entry) {
    if (used + entry.size() + 2 > size) return false;
    std::memcpy(out + used, entry.data(), entry.size());
    used += entry.size();
    out[used++] = '\0';
    out[used] = '\0';
    return true;
}

GWSTATUS read_entry(const std::string &path, const char *section, const char *key,
                    char *value, uint32_t size) {
    const std::string header = header_of(section);
    const FilePtr in(fopen(path.c_str(), "re"));
    if (!in) return GWE_INI_READ_UPDATE;
    LineReader reader(in.get());
    bool inSection = false;
    bool listFull = false;
    std::size_t used = 0;
    Line line;
    while (reader.next(line)) {
        if (!inSection) {
            inSection = is_header(line, header);
            continue;
        }
        if (is_boundary(line)) break;
        if (key) {
            if (is_entry(line, key)) {
                const std::size_t keyLength = std::strlen(key);
                std::string_view rest(line.text);
                rest.remove_prefix(rest.size() > keyLength ? keyLength + 1 : rest.size());
                used = copy_cut(value, size, rest);
                break;
            }
        } else if (!listFull && !line.empty() && line.text[0] != ';') {
            listFull = !list_add(value, size, used, line.text);
        }
    }
    if (reader.failed()) {
        value[0] = '\0';
        return GWE_INI_READ_UPDATE;
    }
    return used ? GW_OK : GWE_INI_MISSING_KEY;
}

// The temporary file a rewrite goes to; removed again unless committed.
class TempFile {
public:
    TempFile() = default;
    ~TempFile() {
        CancelOff off;
        discard();
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Takes the first free temporary name of path: 537 when there is none,
    // 536 when the file cannot be created.  The file gets mode exactly when
    // exactMode is set, else mode less the umask, as for any new file.
    GWSTATUS create(const std::string &path, mode_t mode, bool exactMode) {
        for (unsigned number = 1; number <= kMaxTempNumber; ++number) {
            std::string candidate = ini_temp_name(path, number);
            const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return GWE_INI_ACCESS;
            }
            name_ = std::move(candidate);
            if (exactMode) (void)fchmod(fd, mode);  // open applied the umask
            file_ = fdopen(fd, "w");
            if (!file_) {
                close(fd);
                return GWE_INI_ACCESS;
            }
            return GW_OK;
        }
        return GWE_INI_TEMPFILE;
    }

    FILE *file() const { return file_; }

    // Puts the temporary file in place of path: 535 on failure.
    GWSTATUS commit(const std::string &path) {
        if (!finish() || rename(name_.c_str(), path.c_str()) != 0) return GWE_INI_READ_UPDATE;
        name_.clear();
        return GW_OK;
    }

    // Puts the temporary file at path, which must not exist: a link fails
    // when it does.  Answers 535 when the file cannot be written out, 536
    // when it cannot be put there; exists tells that path exists.
    GWSTATUS publish(const std::string &path, bool &exists) {
        exists = false;
        if (!finish()) return GWE_INI_READ_UPDATE;
        if (link(name_.c_str(), path.c_str()) != 0) {
            exists = errno == EEXIST;
            return GWE_INI_ACCESS;
        }
        discard();  // drops the temporary name only
        return GW_OK;
    }

    void discard() {
        if (file_) fclose(file_);
        file_ = nullptr;
        if (!name_.empty()) unlink(name_.c_str());
        name_.clear();
    }

private:
    // Writes the file out and closes it; false on failure.
    bool finish() {
        bool ok = fflush(file_) == 0 && fsync(fileno(file_)) == 0;
        ok = fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }

    std::string name_;
    FILE *file_ = nullptr;
};

// Copies in to out with the change made.  changed tells whether out
// differs from in; when it does not, out is incomplete and must be thrown
// away.  Answers 535 on a read failure or when out would grow past
// kIniFileMax, and 534 on a write failure.
GWSTATUS rewrite(FILE *in, FILE *out, const Change &change, bool &changed) {
    LineReader reader(in);
    LineWriter writer(out);
    const std::string &header = change.header;
    const char *const key = change.key;
    const bool setting = !change.remove;
    changed = false;

    Line line;
    bool inSection = false;
    while (!inSection && reader.next(line)) {
        writer.line(line);
        inSection = is_header(line, header);
    }

    if (!inSection) {
        if (setting) {
            writer.line("", "\n");
            writer.line(header, "\n");
            writer.line(change.entry, "\n");
            changed = true;
        }
    } else {
        // Empty lines wait until the next non-empty line shows whether a
        // new entry goes before them (end of the section) or not.
        std::vector<Line> held;
        auto writeHeld = [&] {
            for (const Line &blank : held) writer.line(blank);
            held.clear();
        };
        bool atBoundary = false;
        while (reader.next(line)) {
            if (line.empty()) {
                held.push_back(line);
                continue;
            }
            if (is_boundary(line)) {
                atBoundary = true;
                break;
            }
            writeHeld();
            if (is_entry(line, key)) {
                if (setting) writer.line(change.entry, line.end);
                changed = true;
                break;
            }
            writer.line(line);
        }
        if (!changed && setting) {
            writer.line(change.entry, "\n");
            writeHeld();
            if (atBoundary) writer.line(line);
            changed = true;
        }
        if (changed)
            while (reader.next(line)) writer.line(line);
    }

    if (reader.failed() || writer.size() > kIniFileMax) return GWE_INI_READ_UPDATE;
    if (!writer.ok()) return GWE_INI_MISSING_KEY;
    return GW_OK;
}

// Creates the missing file at path with the change's entry.  The file is
// written under a temporary name and then linked into place, so it appears
// whole or not at all, and never over a file another process has created
// meanwhile: exists then tells the caller to update that one instead.
GWSTATUS create_file(const std::string &path, const Change &change, bool &exists) {
    exists = false;
    TempFile temp;
    const GWSTATUS status = temp.create(path, kNewFileMode, false);
    if (status != GW_OK) return status;
    LineWriter writer(temp.file());
    writer.line(change.header, "\n");
    writer.line(change.entry, "\n");
    if (!writer.ok()) return GWE_INI_MISSING_KEY;
    return temp.publish(path, exists);
}

// A symbolic link is rewritten at its target, not replaced by a file; a
// link to a missing file names the file to create.
std::string follow_link(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (real) return real.get();
    char target[GW_PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || std::size_t(length) >= sizeof target) return path;
    const std::string named(target, std::size_t(length));
    const std::size_t slash = path.rfind('/');
    if (named[0] == '/' || slash == std::string::npos) return named;
    return path.substr(0, slash + 1) + named;
}

// Rewrites the existing file at path, open for reading as in.
GWSTATUS replace_file(const std::string &path, FilePtr in, const Change &change) {
    struct stat st;
    const mode_t mode = fstat(fileno(in.get()), &st) == 0 ? (st.st_mode & 07777) : 0644;

    TempFile temp;
    GWSTATUS status = temp.create(path, mode, true);
    bool changed = false;
    if (status == GW_OK) status = rewrite(in.get(), temp.file(), change, changed);
    in.reset();
    if (status != GW_OK || !changed) return status;
    // Renaming over the file would bypass a file made read-only.
    if (access(path.c_str(), W_OK) != 0) return GWE_INI_ACCESS;
    return temp.commit(path);
}

GWSTATUS update_entry(const std::string &requested, const Change &change) {
    const std::string path = follow_link(requested);
    // A file that another process creates between our look and our creation
    // is updated instead.  Only once: a path that exists but cannot be
    // opened (a symbolic link to a missing file) ends on the second round.
    for (int round = 0;; ++round) {
        FilePtr in(fopen(path.c_str(), "re"));
        if (in) return replace_file(path, std::move(in), change);
        if (errno != ENOENT) return GWE_INI_READ_UPDATE;
        if (change.remove) return GW_OK;
        bool exists = false;
        const GWSTATUS status = create_file(path, change, exists);
        if (!exists || round > 0) return status;
    }
}

GWSTATUS get_string(const char *section, const char *key, char *value, uint32_t size,
                    const char *file) {
    if (!file && groupware_lookup(key, value, size)) return GW_OK;
    Target target;
    const GWSTATUS status = resolve(file, section, target);
    if (status != GW_OK) return status;
    if (!target.section) return GWE_INI_MISSING_KEY;
    return read_entry(target.path, target.section, key, value, size);
}

GWSTATUS update(const char *section, const char *key, const char *value, const char *file) {
    Target target;
    const GWSTATUS status = resolve(file, section, target);
    if (status != GW_OK) return status;
    if (!target.section || !key) return GWE_INI_READ_UPDATE;
    if (has_line_break(target.section) || has_line_break(key) || (value && has_line_break(value)))
        return GWE_INI_INVALID_VALUE;
    Change change{header_of(target.section), key, value == nullptr, std::string()};
    if (value) {
        change.entry = entry_of(key, value);
        // A line the file could not be read back with.
        if (change.header.size() > kIniLineMax || change.entry.size() > kIniLineMax)
            return GWE_INI_INVALID_VALUE;
    }
    return update_entry(target.path, change);
}

}  // namespace
}  // namespace gw

extern "C" {

GWAPI GWSTATUS GWINIGetString(const char *section, const char *key, char *value,
                              uint32_t size, const char *file) {
    using namespace gw;
    if (!value || size == 0) return GWE_NULL_BUFFER;
    value[0] = '\0';
    const GWSTATUS status =
        guarded(GWE_MEMORY, [&] { return get_string(section, key, value, size, file); });
    if (status == GWE_MEMORY) value[0] = '\0';  // a listing may have been begun
    return status;
}

GWAPI GWSTATUS GWINISetString(const char *section, const char *key, const char *value,
                              const char *file) {
    return gw::guarded(gw::GWE_MEMORY, [&] { return gw::update(section, key, value, file); });
}

GWAPI GWSTATUS GWINIRemoveString(const char *section, const char *key, const char *file) {
    return gw::guarded(gw::GWE_MEMORY, [&] { return gw::update(section, key, nullptr, file); });
}

GWAPI int GWINIDelete(const char *file) {
    return gw::guarded(0, [&] {
        gw::Target target;
        if (gw::resolve(file, "", target) != gw::GW_OK) return 0;
        return unlink(target.path.c_str()) == 0 ? 1 : 0;
    });
}

}  // extern "C"
