// The message composer.  Text is built in one std::string reserved up front
// (arguments plus room for the fixed parts), so a message costs one
// allocation in the common case; running out of memory answers 258.
#include "core/message.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "core/activity.h"
#include "core/catalog.h"
#include "common/codes.h"
#include "core/global.h"
#include "core/property_names.h"
#include "data/stream.h"
#include "data/translate.h"

namespace gw {
namespace {

// Catalog numbers of the composer's words and templates.
constexpr uint32_t kMethodNameBase = 1280;  // + method code
constexpr uint32_t kActionNameBase = 1344;  // + action code
constexpr uint32_t kObjectNameBase = 1376;  // + object type
constexpr uint32_t kTypeNameBase = 1408;    // + data type
constexpr uint32_t kFormatNameBase = 1440;  // + binary format without its binary bit
constexpr uint32_t kConnectorTemplate = 1473;
constexpr uint32_t kMethodTemplate = 1474;
constexpr uint32_t kMethodSubTemplate = 1475;
constexpr uint32_t kExternalTemplate = 1476;
constexpr uint32_t kExternalCodeTemplate = 1477;
constexpr uint32_t kErrorPrefix = 1478;
constexpr uint32_t kSeparator = 1480;

constexpr uint32_t kMethodAction = 16;       // its sub-code is an action code
constexpr size_t kFixedPartsReserve = 2339;  // room for everything but the arguments
constexpr int kTrackedLevels = 6;            // optional groups nested deeper are only counted

constexpr std::string_view kTokenOpen = "[[GW";
constexpr std::string_view kTokenClose = "]]";

size_t stream_bytes(const GWSTREAM *s) { return s ? s->length : 0; }

// Appends text to one output string.  The first failure sticks: later
// appends do nothing and status() answers it.
class TextWriter {
public:
    explicit TextWriter(std::string &out) : out_(out) {}

    GWSTATUS status() const { return status_; }
    std::string &out() { return out_; }
    void fail(GWSTATUS rc) {
        if (!status_) status_ = rc;
    }

    // The catalog text of a code's message number; "MSG# <code> NOT FOUND"
    // for a number without text.
    void catalog(GWSTATUS code) {
        if (status_) return;
        if (const std::optional<std::string_view> text = catalog_text(code & 0xFFFF)) {
            fail(text_append_vmbcs_forced(kTextFormatIbm850, *text, out_));
            return;
        }
        char buf[40];
        std::snprintf(buf, sizeof buf, "MSG# %" PRIu32 " NOT FOUND", code);
        out_ += buf;
    }

    void stream(const GWSTREAM *text) {
        if (!status_) fail(text_append_vmbcs(text, out_));
    }

    // A catalog template with each "%s" replaced by the next argument.
    void formatted(uint32_t number, std::initializer_list<std::string_view> args) {
        const std::string templ = catalog_word(number);
        if (status_) return;
        const std::string_view *next = args.begin();
        for (size_t i = 0; i < templ.size(); ++i) {
            if (templ[i] == '%' && i + 1 < templ.size() && templ[i + 1] == 's') {
                if (next != args.end()) out_ += *next++;
                ++i;
            } else {
                out_ += templ[i];
            }
        }
    }

    // Catalog text or stream text as a string of its own (for templates);
    // a failure sticks to this writer.
    std::string catalog_word(GWSTATUS code) {
        std::string word;
        TextWriter inner(word);
        inner.catalog(code);
        fail(inner.status());
        return word;
    }
    std::string stream_word(const GWSTREAM *text) {
        std::string word;
        TextWriter inner(word);
        inner.stream(text);
        fail(inner.status());
        return word;
    }

private:
    std::string &out_;
    GWSTATUS status_ = 0;
};

void append_property_name(const Report &report, GWPROPID id, std::string &out) {
    std::string name;
    if ((report.connection && connector_property_name(report.connection, id, name)) ||
        activity_property_name(id, name)) {
        out += name;
    } else if (const char *standard = standard_property_name(id)) {
        out += standard;
    } else {
        message_append_number(static_cast<GWINT>(id), out);
    }
}

// Substitutes a value token (S, I, O, T, P with an argument digit).
void substitute(char kind, char digit, const Report &report, TextWriter &w) {
    if (digit < '1' || digit > '3') return;
    const int n = digit - '1';
    const uint32_t value = static_cast<uint32_t>(report.args[n]);
    switch (kind) {
    case 'S':
        w.stream(report.texts[n]);
        break;
    case 'I':
        if (value) message_append_number(report.args[n], w.out());
        break;
    case 'O':
        if (value) w.catalog(kObjectNameBase + value);
        break;
    case 'T':
        if (value & GWSTREAMFMT_BINARY) w.catalog(kFormatNameBase + (value & ~GWSTREAMFMT_BINARY));
        else if (value) w.catalog(kTypeNameBase + value);
        break;
    case 'P':
        if (value) append_property_name(report, value, w.out());
        break;
    default:
        break;
    }
}

GWSTATUS compose(const Report &report, std::string &out) {
    TextWriter w(out);
    GWSTATUS code = report.code;

    if (!(code & GWSTATUS_EVENT) && !report_event_error(report)) w.catalog(kErrorPrefix);

    if (code == GWE_EXTERNAL || code == GWE_EXTERNAL_EVENT) {
        w.stream(report.externalText);
        code = GWE_EXTERNAL;  // from here on both count as an external error
    } else {
        const std::string templ = w.catalog_word(code);
        if (!w.status()) w.fail(message_expand(templ, report, out));
    }

    if (report.connection) {
        const std::string name = w.stream_word(&report.connection->name);
        w.catalog(kSeparator);
        w.formatted(kConnectorTemplate, {name});
    }
    if (report.method) {
        const std::string method = w.catalog_word(kMethodNameBase + report.method);
        const uint32_t subBase =
            report.method == kMethodAction ? kActionNameBase : kObjectNameBase;
        w.catalog(kSeparator);
        if (report.methodSubCode == 0)
            w.formatted(kMethodTemplate, {method});
        else
            w.formatted(kMethodSubTemplate,
                        {method, w.catalog_word(subBase + report.methodSubCode)});
    }
    std::string number;
    message_append_number(report.externalCode, number);
    if (code != GWE_EXTERNAL && stream_bytes(report.externalText) != 0) {
        const std::string external = w.stream_word(report.externalText);
        w.catalog(kSeparator);
        w.formatted(kExternalTemplate, {external, number});
    } else if (report.externalCode != 0) {
        w.formatted(kExternalCodeTemplate, {number});
    }
    return w.status();
}

}  // namespace

bool error_setting_covers(GWINT setting, GWSTATUS code) {
    const GWSTATUS value = static_cast<GWSTATUS>(setting);
    return value == code || value == GWERROR_ALL;
}

bool report_event_error(const Report &report) {
    // Without a session the setting is off (0), as in a fresh session.
    const GlobalState *s = state();
    return error_setting_covers(s ? s->eventError : 0, report.code) ||
           (report.connection && error_setting_covers(report.connection->eventError, report.code));
}

void message_append_number(GWINT value, std::string &out) {
    char buf[16];
    if (value >= -0xFFFF && value <= 0xFFFF)
        std::snprintf(buf, sizeof buf, "%" PRId32, value);
    else
        std::snprintf(buf, sizeof buf, "0x%" PRIX32, static_cast<uint32_t>(value));
    out += buf;
}

GWSTATUS message_expand(std::string_view templ, const Report &report, std::string &out) {
    constexpr size_t npos = std::string_view::npos;
    struct Level {
        size_t start = npos;  // output length where the optional part began
        bool substituted = false;
    };
    Level levels[kTrackedLevels + 1];
    int depth = 0;
    TextWriter w(out);

    size_t pos = 0;
    for (;;) {
        const size_t open = templ.find(kTokenOpen, pos);
        const size_t close = open == npos ? npos : templ.find(kTokenClose, open + kTokenOpen.size());
        if (close == npos) {  // no further complete token: the rest is text
            out.append(templ.substr(pos, open == npos ? npos : open - pos));
            break;
        }
        out.append(templ.substr(pos, open - pos));
        const std::string_view name =
            templ.substr(open + kTokenOpen.size(), close - open - kTokenOpen.size());
        pos = close + kTokenClose.size();

        // The first character selects the kind, the second an argument or
        // the form of an optional part; further characters do not count.
        const char kind = name.empty() ? '\0' : name[0];
        const char second = name.size() > 1 ? name[1] : '\0';
        if (kind == 'X') {
            if (second == '\0') {  // optional tail
                levels[0] = Level{out.size(), false};
            } else if (second == '(') {
                ++depth;
                if (depth <= kTrackedLevels) levels[depth] = Level{out.size(), false};
            } else if (second == ')' && depth > 0) {
                if (depth <= kTrackedLevels) {
                    Level &level = levels[depth];
                    if (!level.substituted && level.start < out.size()) out.resize(level.start);
                    level = Level{};
                }
                --depth;
            }
            continue;
        }

        const size_t before = out.size();
        substitute(kind, second, report, w);
        if (w.status()) return w.status();
        if (out.size() != before) {
            levels[0].substituted = true;
            if (depth <= kTrackedLevels) levels[depth].substituted = true;
        }
    }
    // A tail that began inside a group cut since may lie past the end: the
    // output is only ever cut, never lengthened.
    if (!levels[0].substituted && levels[0].start < out.size()) out.resize(levels[0].start);
    return 0;
}

GWSTATUS message_compose(const Report &report, std::string &text) {
    try {
        std::string out;
        out.reserve(stream_bytes(report.externalText) + stream_bytes(report.texts[0]) +
                    stream_bytes(report.texts[1]) + stream_bytes(report.texts[2]) +
                    kFixedPartsReserve);
        const GWSTATUS rc = compose(report, out);
        if (rc) return rc;
        text.swap(out);
        return 0;
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
}

GWSTATUS message_compose(const Report &report, GWSTREAM *out) {
    std::string text;
    const GWSTATUS rc = message_compose(report, text);
    if (rc) return rc;
    return stream_assign(out, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace gw
