// Character-set names: the C library's spelling to the runtime's.
#include "text.h"

#include <langinfo.h>

#include <cctype>

namespace gwsh {

namespace {

// Names the C library uses that the runtime spells otherwise.
struct Alias {
    const char *libc;
    const char *runtime;
};
constexpr Alias kAliases[] = {
    {"ANSIX3.41968", "ASCII"}, {"USASCII", "ASCII"},  {"EUCJP", "EUCJ"},
    {"EUCKR", "EUCK"},         {"EUCTW", "EUCT"},     {"SHIFTJIS", "IBMCP932"},
    {"SJIS", "IBMCP932"},      {"GBK", "IBMCP936"},   {"GB2312", "IBMCP936"},
};

uint32_t lookup(const std::string &name) {
    Stream text(name, GWSTREAMFMT_NATIVE);
    uint32_t format = 0;
    return GWStreamGetTextFormat(text.get(), &format) == 0 ? format : 0;
}

}  // namespace

uint32_t charset_format(std::string_view name) {
    if (name.empty()) return 0;
    if (uint32_t f = lookup(std::string(name))) return f;
    // Upper case without '-', '_' and blanks: "utf-8" -> "UTF8".
    std::string squeezed;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ')
            squeezed.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    for (const Alias &a : kAliases)
        if (squeezed == a.libc) return lookup(a.runtime);
    if (uint32_t f = lookup(squeezed)) return f;
    // Windows code pages: "CP1251" -> "IBMCP1251".
    if (squeezed.compare(0, 2, "CP") == 0) return lookup("IBM" + squeezed);
    if (squeezed.compare(0, 7, "WINDOWS") == 0) return lookup("IBMCP" + squeezed.substr(7));
    return 0;
}

uint32_t locale_charset() {
    const char *codeset = nl_langinfo(CODESET);
    const uint32_t format = codeset ? charset_format(codeset) : 0;
    return format ? format : GWSTREAMFMT_NATIVE;
}

}  // namespace gwsh
