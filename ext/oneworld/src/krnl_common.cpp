// Live-object registry, trace, last error and small helpers of libjdekrnl.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "krnl_internal.h"
#include "mn_text.h"

namespace ow {

namespace {

// Maps each live handle's address to its kind, so a handle from a caller can be checked without
// dereferencing it. The map is allocated once and not deleted, so it stays usable while static
// objects are destroyed at exit.
std::unordered_map<const void *, Kind> &live() {
    static auto *m = new std::unordered_map<const void *, Kind>();
    return *m;
}

}  // namespace

std::string &last_error() {
    static auto *s = new std::string();
    return *s;
}

// Recursive, so a guarded entry point may call another guarded one on the same thread without
// blocking itself.
std::recursive_mutex &api_lock() {
    static auto *m = new std::recursive_mutex();
    return *m;
}

void live_add(const void *p, Kind k) { live()[p] = k; }

// Only the address is looked up, so even a pointer to freed memory can be tested. A live object of
// a different kind counts as absent.
bool live_has(const void *p, Kind k) {
    if (!p) return false;
    auto it = live().find(p);
    return it != live().end() && it->second == k;
}

void live_remove(const void *p) { live().erase(p); }
int live_count() { return static_cast<int>(live().size()); }

// Numbers start at 1. The counter has no lock of its own and relies on the caller holding the API
// lock.
int next_serial() {
    static int n = 0;
    return ++n;
}

// Tracing is off while the variable is unset or empty; the value "stderr" selects the stream and
// other values are file names to append to.
void trace(const std::string &line) {
    const char *dest = getenv("OW_STANDIN_TRACE");
    if (!dest || !*dest) return;
    if (strcmp(dest, "stderr") == 0) {
        fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    // Opened per line so that a test may move or read the file between calls.
    if (FILE *f = fopen(dest, "a")) {
        fprintf(f, "%s\n", line.c_str());
        fclose(f);
    }
}

// The constant 0 lets an entry point record the reason and return its failure code in one
// statement.
int fail(const std::string &func, const std::string &why) {
    last_error() = why;
    trace(func + " failed: " + why);
    return 0;
}

bool read_text(const char *s, size_t max, std::string *out) {
    if (!s) return false;
    // Looking one byte past the limit tells a text that just fits from one that is too long: with
    // max 10, ten characters give 10 and eleven or more give 11. No byte beyond that is read, and
    // out is left alone on failure.
    size_t n = strnlen(s, max + 1);
    if (n > max) return false;
    out->assign(s, n);
    return true;
}

// Folds ASCII letters only, independent of the locale; other bytes pass unchanged.
std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string quote_ident(const std::string &name) {
    std::string q = "\"";
    for (char c : name) {
        q += c;
        // An embedded quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
        if (c == '"') q += '"';
    }
    return q + "\"";
}

std::string trim_right(const std::string &s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') n--;
    return s.substr(0, n);
}

std::vector<Fault> parse_faults(const std::string &text) {
    // point[=arg][@skip][*count], comma-separated; malformed entries are ignored.
    std::vector<Fault> out;
    size_t start = 0;
    // The test is <= so that an empty last item is still visited; start then becomes size + 1 and
    // ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        Fault f;
        // The suffixes are cut from the right, so each step sees only what is left.
        // "signon=PY7333@2*3" yields count 3, then skip 2, then argument PY7333 and point signon.
        size_t star = item.find('*');
        if (star != std::string::npos) {
            f.count = strtol(item.c_str() + star + 1, nullptr, 10);
            item.resize(star);
        }
        size_t at = item.find('@');
        if (at != std::string::npos) {
            f.skip = strtol(item.c_str() + at + 1, nullptr, 10);
            item.resize(at);
        }
        size_t eq = item.find('=');
        if (eq != std::string::npos) {
            f.arg = item.substr(eq + 1);
            item.resize(eq);
        }
        f.point = item;
        // An entry without a point or with a negative skip is dropped. A count without digits
        // parses as 0, and such a fault is kept but does not fire.
        if (!f.point.empty() && f.skip >= 0) out.push_back(f);
    }
    return out;
}

bool mn_to_scaled(const MATH_NUMERIC *m, int decimals, int64_t *out) {
    MnParts p;
    if (mn_split(m, &p) != MN_OK) return false;
    // At 2 decimals 12.3400 is accepted as 12.34, while 12.345 is refused rather than rounded.
    if (p.fracDigits.size() > static_cast<size_t>(decimals)) {
        // Zeros past the column's decimals lose nothing.
        if (p.fracDigits.find_first_not_of('0', static_cast<size_t>(decimals)) != std::string::npos) return false;
        p.fracDigits.resize(static_cast<size_t>(decimals));
    }
    // Padding the fraction to the full number of decimals does the scaling: 12.5 at 2 decimals
    // becomes "1250".
    std::string all = p.intDigits + p.fracDigits + std::string(decimals - p.fracDigits.size(), '0');
    size_t lead = all.find_first_not_of('0');
    all = lead == std::string::npos ? std::string() : all.substr(lead);
    // Leading zeros are gone by now, so this counts significant digits. Eighteen digits always fit
    // int64_t, so the loop below cannot overflow.
    if (all.size() > 18) return false;
    int64_t v = 0;
    for (char c : all) v = v * 10 + (c - '0');
    *out = p.negative ? -v : v;
    return true;
}

void scaled_to_mn(int64_t v, int decimals, MATH_NUMERIC *m) {
    bool negative = v < 0;
    // Negating in unsigned arithmetic also handles the smallest int64_t, whose magnitude has no
    // signed counterpart.
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digits = std::to_string(mag);
    // Pads so that at least one digit stays before the decimal point: -5 at 2 decimals becomes
    // "005", which splits into whole "0" and fraction "05".
    if (digits.size() <= static_cast<size_t>(decimals)) digits.insert(0, decimals - digits.size() + 1, '0');
    std::string frac = digits.substr(digits.size() - decimals);
    std::string whole = digits.substr(0, digits.size() - decimals);
    mn_assign(m, negative, whole, frac);
}

namespace {
bool valid_date(int y, int m, int d) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. February is listed with 29 days, and the
    // leap year test below refuses the 29th in years such as 1900 but not 2000.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}
}  // namespace

// The zero-padded, fixed-width form makes text order equal date order, so SQL can compare these
// strings directly.
bool date_to_iso(const JDEDATE *d, std::string *out) {
    if (!valid_date(d->nYear, d->nMonth, d->nDay)) return false;
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->nYear, d->nMonth, d->nDay);
    *out = buf;
    return true;
}

bool iso_to_date(const char *iso, JDEDATE *d) {
    int y, m, day;
    char tail;
    // The extra %c catches trailing characters: "2024-01-05x" converts four items and is refused.
    // The caller's date is written only after all checks pass.
    if (!iso || sscanf(iso, "%4d-%2d-%2d%c", &y, &m, &day, &tail) != 3 || !valid_date(y, m, day)) return false;
    d->nYear = static_cast<int16_t>(y);
    d->nMonth = static_cast<int16_t>(m);
    d->nDay = static_cast<int16_t>(day);
    return true;
}

}  // namespace ow

extern "C" {

int OWSI_LiveObjects(void) {
    OW_API_GUARD;
    return ow::live_count();
}

// The pointer refers to the shared string, so the next recorded failure may change or invalidate
// it; a caller that needs the text longer must copy it.
const char *OWSI_LastError(void) {
    OW_API_GUARD;
    return ow::last_error().c_str();
}

}  // extern "C"
