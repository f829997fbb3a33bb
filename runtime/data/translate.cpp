// Text translation through the character services library: its binding at
// system start-up, the string sessions the runtime keeps open, and the
// services the stream layer calls.
#include "data/translate.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/codes.h"
#include "data/charset_names.h"
#include "data/charsvc_binding.h"

namespace gw {
namespace {

// Character-services status codes the runtime tells apart.
constexpr XSTXTSTATUS kCsNoMemory = 1555;
constexpr XSTXTSTATUS kCsNoTables = 1554;
constexpr XSTXTSTATUS kCsOldMinor = 1567;

// Translation options the runtime passes: substitute what cannot be mapped,
// and let a pivot through Unicode read the first pass's bytes.
constexpr uint32_t kXlateOptions = XSTXT_XLATE_SUBSTITUTE | XSTXT_XLATE_PIVOTBYTES;

// A session opened on demand for a character set other than the three the
// runtime keeps open.  Entries are linked once and stay until shut-down,
// so readers walk the chains without the lock.
struct SessionEntry {
    uint32_t csid;
    xsTXTStrSession *session;
    std::atomic<SessionEntry *> next{nullptr};
};

constexpr size_t kChains = 16;

struct Translation {
    bool locked = false;  // false in single-threaded mode
    CharServices cs;
    xsTXTAnchorBlock *anchor = nullptr;
    int32_t country = 0;
    char language[8] = {};
    xsTXTStrSession *vmbcs = nullptr;
    xsTXTStrSession *native = nullptr;
    xsTXTStrSession *ucs2 = nullptr;
    std::atomic<SessionEntry *> chains[kChains] = {};
};

std::mutex g_lock;
std::atomic<bool> g_started{false};
std::atomic<int> g_level{2};
std::atomic<uint32_t> g_native{0};
Translation g_state;

class TranslationLock {
public:
    TranslationLock() : held_(g_state.locked) {
        if (held_) g_lock.lock();
    }
    ~TranslationLock() {
        if (held_) g_lock.unlock();
    }
    TranslationLock(const TranslationLock &) = delete;
    TranslationLock &operator=(const TranslationLock &) = delete;

private:
    bool held_;
};

// "Translation": 0, 1 or 2; anything else leaves the level as it is.
void read_level() {
    char text[32] = {};
    if (GWINIGetString("Configuration", "Translation", text, sizeof text, nullptr) != 0) return;
    const char *begin = text;
    const char *end = text + std::strlen(text);
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    int value = -1;
    const auto parsed = std::from_chars(begin, end, value);
    if (parsed.ec == std::errc() && parsed.ptr == end && value >= 0 && value <= 2)
        g_level.store(value, std::memory_order_relaxed);
}

// The native character set: "NativeText" when configured, else the
// platform's code page as the character services map it.
GWSTATUS resolve_native(uint32_t codePage, uint32_t *native) {
    char name[64] = {};
    if (GWINIGetString("Configuration", "NativeText", name, sizeof name, nullptr) == 0 && name[0]) {
        const uint32_t format = charset_format(name);
        if (format == 0) return GWE_NATIVE_OVERRIDE;
        *native = format;
        return GW_OK;
    }
    uint32_t csid = 0;
    uint16_t page = static_cast<uint16_t>(codePage);
    if (g_state.cs.csidConv(&csid, &page, 1, g_state.anchor) != 0) return GWE_TRANSLATION_INIT;
    *native = csid & 0xFFFF;
    return GW_OK;
}

XSTXTSTATUS open_session(uint32_t csid, xsTXTStrSession **session) {
    // The kind is never one of the library's special kinds here (country
    // numbers are positive), so the locale is read as the platform's
    // language name.
    return g_state.cs.openSession(session, g_state.country, g_state.language,
                                  static_cast<uint16_t>(csid), 1, nullptr, g_state.anchor);
}

void close_all() {
    Translation &t = g_state;
    for (auto &chain : t.chains) {
        SessionEntry *entry = chain.exchange(nullptr);
        while (entry) {
            SessionEntry *next = entry->next.load();
            t.cs.closeSession(entry->session);
            delete entry;
            entry = next;
        }
    }
    for (xsTXTStrSession **s : {&t.vmbcs, &t.native, &t.ucs2}) {
        if (*s) t.cs.closeSession(*s);
        *s = nullptr;
    }
    if (t.anchor) t.cs.exit(&t.anchor);
    t.anchor = nullptr;
    charsvc_unbind(t.cs);
    g_native.store(0, std::memory_order_relaxed);
    g_level.store(2, std::memory_order_relaxed);
}

GWSTATUS start_locked() {
    Translation &t = g_state;
    GWSTATUS rc = charsvc_bind(t.cs);
    if (rc != GW_OK) return rc;

    xsTXTTLBPath path{};
    if (t.cs.tablePath.size() >= sizeof path.path) return GWE_TRANSLATION_INIT;
    std::memcpy(path.path, t.cs.tablePath.c_str(), t.cs.tablePath.size() + 1);
    xsTXTInitBlock init{};
    init.tlbPath = &path;
    const XSTXTSTATUS xs = t.cs.init(&t.anchor, &init);
    if ((xs != 0 && xs != kCsOldMinor) || !t.anchor) return GWE_TRANSLATION_INIT;

    uint32_t codePage = 0;
    if (GWCharInfo(&codePage, &t.country, t.language) != GW_OK) return GWE_TRANSLATION_INIT;
    if (t.country < 0) t.country = 0;
    uint32_t native = 0;
    rc = resolve_native(codePage, &native);
    if (rc != GW_OK) return rc;
    g_native.store(native, std::memory_order_relaxed);

    if (open_session(GWSTREAMFMT_VMBCS, &t.vmbcs) != 0 || open_session(native, &t.native) != 0 ||
        open_session(GWSTREAMFMT_UNICODE, &t.ucs2) != 0)
        return GWE_TRANSLATION_INIT;
    return GW_OK;
}

// The session for a text format; opened on first use for formats other
// than VMBCS, native and UCS-2.  Null when it cannot be opened.
xsTXTStrSession *session_for(uint32_t csid) {
    Translation &t = g_state;
    if (csid == GWSTREAMFMT_VMBCS) return t.vmbcs;
    if (csid == GWSTREAMFMT_NATIVE || csid == g_native.load(std::memory_order_relaxed)) return t.native;
    if (csid == GWSTREAMFMT_UNICODE) return t.ucs2;
    if (csid == 0 || csid > 0xFFFF) return nullptr;  // binary formats have no session
    std::atomic<SessionEntry *> &chain = t.chains[csid & (kChains - 1)];
    auto find = [&]() -> xsTXTStrSession * {
        for (SessionEntry *e = chain.load(std::memory_order_acquire); e;
             e = e->next.load(std::memory_order_acquire))
            if (e->csid == csid) return e->session;
        return nullptr;
    };
    if (xsTXTStrSession *found = find()) return found;
    TranslationLock lock;
    if (xsTXTStrSession *found = find()) return found;
    xsTXTStrSession *session = nullptr;
    if (open_session(csid, &session) != 0 || !session) return nullptr;
    auto *entry = new (std::nothrow) SessionEntry{csid, session, {nullptr}};
    if (!entry) {
        t.cs.closeSession(session);
        return nullptr;
    }
    // Appended at the end, so a reader in the middle of the chain sees
    // either the old end or the new entry.
    std::atomic<SessionEntry *> *link = &chain;
    while (SessionEntry *e = link->load(std::memory_order_acquire)) link = &e->next;
    link->store(entry, std::memory_order_release);
    return session;
}

bool started() { return g_started.load(std::memory_order_acquire); }

uint32_t terminator_size(xsTXTStrSession *session) {
    uint16_t size = 0;
    if (g_state.cs.sizeofNull(session, &size) != 0) return 0;
    return size;
}

GWSTATUS map_failure(XSTXTSTATUS xs) {
    if (xs == kCsNoMemory) return GWE_MEMORY;
    if (xs == kCsNoTables) return GWE_NO_TABLES;
    return GWE_TRANSLATION;
}

// A UCS-2 text of `bytes` bytes, terminated, for the library's functions
// that read terminated text (a view of a caller's bytes need not be).
// Short texts stay on the stack; data() is null when memory ran out.
class TerminatedUcs2 {
public:
    TerminatedUcs2(const char *text, uint32_t bytes) {
        const size_t units = bytes / 2;
        if (units >= kInline) {
            heap_.reset(new (std::nothrow) uint16_t[units + 1]);
            data_ = heap_.get();
        }
        if (!data_) return;
        if (units) std::memcpy(data_, text, units * 2);
        data_[units] = 0;
    }
    TerminatedUcs2(const TerminatedUcs2 &) = delete;
    TerminatedUcs2 &operator=(const TerminatedUcs2 &) = delete;
    uint16_t *data() const { return data_; }

private:
    static constexpr size_t kInline = 128;
    uint16_t inline_[kInline];
    std::unique_ptr<uint16_t[]> heap_;
    uint16_t *data_ = inline_;
};

}  // namespace

GWSTATUS translation_start(bool singleThreaded) {
    if (started()) return GWE_NOT_INITIALISED;
    g_state.locked = !singleThreaded;
    TranslationLock lock;
    g_level.store(2, std::memory_order_relaxed);
    read_level();
    const GWSTATUS rc = start_locked();
    if (rc != GW_OK) {
        close_all();
        return rc;
    }
    g_started.store(true, std::memory_order_release);
    return GW_OK;
}

void translation_stop() {
    if (!started()) return;
    TranslationLock lock;
    g_started.store(false, std::memory_order_release);
    close_all();
}

int translation_level() { return g_level.load(std::memory_order_relaxed); }

void translation_set_level(int level) {
    if (started() && level >= 0 && level <= 2) g_level.store(level, std::memory_order_relaxed);
}

uint32_t native_format() { return started() ? g_native.load(std::memory_order_relaxed) : 0; }

uint32_t text_measure(uint32_t format, const void *data) {
    if (!data || format == 0 || !started()) return 0;
    xsTXTStrSession *session = session_for(format);
    if (!session) return 0;
    const uint32_t z = terminator_size(session);
    uint32_t bytes = 0;
    if (z == 0 || g_state.cs.lenBytes(session, data, &bytes) != 0 || bytes < z) return 0;
    return bytes - z;
}

GWSTATUS text_translate(const char *source, uint32_t length, uint32_t sourceFormat,
                        uint32_t targetFormat, char *buffer, uint32_t capacity,
                        uint32_t *produced, char **allocated) {
    *produced = 0;
    if (allocated) *allocated = nullptr;
    if (!started() || (!buffer && !allocated)) return GWE_TRANSLATION;
    xsTXTStrSession *from = session_for(sourceFormat);
    xsTXTStrSession *to = session_for(targetFormat);
    if (!from || !to) return GWE_TRANSLATION;
    const uint32_t z = terminator_size(to);
    if (z == 0) return GWE_TRANSLATION;

    xsTXTXlateOptions options{};
    options.flags = kXlateOptions | (buffer ? 0 : XSTXT_XLATE_ALLOCATE);
    xsTXTXlateResult result{};
    // Room for the text and the library's terminator (never wrapping).
    const uint32_t outputSize = !buffer ? 0 : capacity > UINT32_MAX - z ? UINT32_MAX : capacity + z;
    const uint32_t sourceLength = length;
    const XSTXTSTATUS xs = g_state.cs.cpyXlateExt(to, from, buffer, outputSize, source,
                                                  &sourceLength, &options, nullptr, &result);
    char *block = buffer ? nullptr : static_cast<char *>(result.output);
    if (xs != 0) {
        if (block) g_state.cs.memFree(block);
        return map_failure(xs);
    }
    uint32_t bytes = result.outputBytes;
    if ((result.flags & XSTXT_XRES_NOMEMORY) && block) g_state.cs.lenBytes(to, block, &bytes);
    uint32_t out = bytes >= z ? bytes - z : 0;
    GWSTATUS rc = GW_OK;
    if (buffer && (out > capacity || (result.flags & XSTXT_XRES_TRUNCATED))) {
        if (out > capacity) out = capacity;
        rc = GWE_OVERFLOW;
    }
    if (!buffer) {
        if (!block) return GWE_TRANSLATION;
        *allocated = block;
    }
    *produced = out;
    return rc;
}

void text_release(char *allocated) {
    if (allocated && g_state.cs.memFree) g_state.cs.memFree(allocated);
}

GWSTATUS text_compare_ucs2(const char *a, uint32_t aBytes, const char *b, uint32_t bBytes,
                           int option, int *result) {
    *result = 0;
    if (!started()) return GWE_TRANSLATION;
    const TerminatedUcs2 first(a, aBytes), second(b, bBytes);
    if (!first.data() || !second.data()) return GWE_MEMORY;
    int16_t order = 0;
    if (g_state.cs.equal(g_state.ucs2, first.data(), second.data(), static_cast<uint32_t>(option),
                         &order) != 0)
        return GWE_TRANSLATION;
    *result = order;
    return GW_OK;
}

GWSTATUS text_case_ucs2(char *text, uint32_t bytes, int option) {
    if (!started() || (option != GWCASE_UPPER && option != GWCASE_LOWER)) return GWE_TRANSLATION;
    const TerminatedUcs2 work(text, bytes);
    if (!work.data()) return GWE_MEMORY;
    if (g_state.cs.conv(g_state.ucs2, work.data(), work.data(), static_cast<uint32_t>(option)) != 0)
        return GWE_TRANSLATION;
    std::memcpy(text, work.data(), bytes / 2 * 2);
    return GW_OK;
}

namespace {

// Translates into VMBCS and appends; a message never fails on text that
// cannot be translated, so such text passes as it is (8-bit text) or with
// '?' for every character outside 7-bit ASCII (UCS-2).
GWSTATUS append_translated(uint32_t format, const char *text, uint32_t length, std::string &out) {
    char *translated = nullptr;
    uint32_t produced = 0;
    const GWSTATUS rc = text_translate(text, length, format, GWSTREAMFMT_VMBCS, nullptr, 0,
                                       &produced, &translated);
    if (rc == GW_OK) {
        const std::unique_ptr<char, void (*)(char *)> owned(translated, text_release);
        out.append(translated, produced);
        return GW_OK;
    }
    if (rc == GWE_MEMORY) return rc;
    if (format != GWSTREAMFMT_UNICODE) {
        out.append(text, length);
        return GW_OK;
    }
    for (uint32_t i = 0; i + 1 < length; i += 2) {
        const unsigned unit = static_cast<unsigned char>(text[i]) | (static_cast<unsigned char>(text[i + 1]) << 8);
        out += (unit >= 0x20 && unit < 0x80) ? static_cast<char>(unit) : '?';
    }
    return GW_OK;
}

}  // namespace

GWSTATUS text_append_vmbcs(const GWSTREAM *source, std::string &out) {
    if (!source || source->length == 0 || !source->buffer) return GW_OK;
    if (source->format == GWSTREAMFMT_VMBCS) {
        out.append(source->buffer, source->length);
        return GW_OK;
    }
    return append_translated(source->format, source->buffer, source->length, out);
}

GWSTATUS text_append_vmbcs_forced(uint32_t format, std::string_view text, std::string &out) {
    if (text.empty()) return GW_OK;
    return append_translated(format, text.data(), static_cast<uint32_t>(text.size()), out);
}

}  // namespace gw
