/*
 * Looks up one text value in the registry store, a line-based text file. Each call locates the
 * file again, reads it whole into memory and scans it line by line, tracking whether the current
 * section is the Components key; nothing is cached between calls. Names and values go through the
 * same unescaping reader, and a failure at any stage ends as false.
 */
#include "registry_values.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace xs {
namespace {

constexpr long kMaxStoreBytes = 1 << 20;  // a store beyond this is not read
constexpr std::string_view kComponentsKey = "Software\\Vesko\\Components";

// A variable that is set but empty counts as unset. The last choice carries the user id, which
// gives each user sharing /tmp a separate file.
std::string store_path() {
    const char *named = getenv("VESKO_REGISTRY");
    if (named && *named) return named;
    const char *home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/vesko/registry";
    return "/tmp/vesko-registry-" + std::to_string(getuid());
}

bool read_store(std::string &text) {
    FILE *file = fopen(store_path().c_str(), "rbe");
    if (!file) return false;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // Reading stops at most one buffer past the limit, so an oversized file is not loaded
        // whole; exactly 1048576 bytes still pass the check below.
        if (text.size() > static_cast<std::size_t>(kMaxStoreBytes)) break;
    }
    const bool ok = !ferror(file) && text.size() <= static_cast<std::size_t>(kMaxStoreBytes);
    fclose(file);
    return ok;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

int hex_digit(char c) {
    c = lower(c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a double-quoted text with the store's escapes from `line` at `at`,
// moving `at` past it.
bool read_quoted(std::string_view line, std::size_t &at, std::string &out) {
    out.clear();
    if (at >= line.size() || line[at] != '"') return false;
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\') {
            if (++at >= line.size()) return false;
            switch (line[at]) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            // Takes exactly two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A.
            case 'x': {
                if (at + 2 >= line.size()) return false;
                const int high = hex_digit(line[at + 1]), low = hex_digit(line[at + 2]);
                if (high < 0 || low < 0) return false;
                c = static_cast<char>(high * 16 + low);
                at += 2;
                break;
            }
            // A backslash before another character, such as a quote or a second backslash, stands
            // for that character itself.
            default: c = line[at];
            }
        }
        out += c;
    }
    return false;
}

}  // namespace

bool read_components_value(const char *valueName, std::string &value) {
    value.clear();
    std::string text;
    if (!read_store(text)) return false;
    bool inKey = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            const std::size_t close = line.rfind(']');
            // Text after the last ] is ignored, and the key is compared as written, without
            // unescaping.
            inKey = close != std::string_view::npos && equal_nocase(line.substr(1, close - 1), kComponentsKey);
            continue;
        }
        if (!inKey) continue;
        std::size_t at = 0;
        std::string name;
        if (!read_quoted(line, at, name) || !equal_nocase(name, valueName)) continue;
        if (at >= line.size() || line[at] != '=') continue;
        // What stands between = and the colon is skipped, so "LocalPath"=x:"/opt" yields /opt; an
        // entry without a colon is passed over.
        const std::size_t colon = line.find(':', at);
        if (colon == std::string_view::npos) continue;
        at = colon + 1;
        // The first entry to get this far decides, even when its text is malformed; `value` may
        // then hold a partial text, so use it only on true.
        return read_quoted(line, at, value);
    }
    return false;
}

}  // namespace xs
