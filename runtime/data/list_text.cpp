// Text forms of value lists and composites, both ways.
//
// Lists render as their elements joined by ", "; a range as "lower - upper".
// Text is cut into pieces at separator bytes, stepping over VMBCS group
// sequences as whole characters so that a separator byte inside one never
// cuts.  Reading rules that differ from a plain split:
//  - text lists cut at ",", ";" and line feed, trim blanks, drop empty pieces;
//  - number lists also cut at "-", which makes the piece before it the lower
//    bound of a range ("-5" is the range 0 to 5: an empty lower bound is 0),
//    except a "-" in an exponent ("1.e-005" is one number);
//  - datetime lists cut a range only at a "-" with a blank on each side, so
//    that dates written with "-" as their separator read back;
//  - an element that is not a well-formed number (datetime) fails the whole
//    conversion with 12295 (12807); the stream conversion leaves the
//    destination empty;
//  - a list that would exceed 65535 bytes answers 12801.
#include "data/list_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/codes.h"
#include "data/composite.h"
#include "data/list_layout.h"
#include "data/number_text.h"
#include "data/stream.h"
#include "data/text_scan.h"
#include "plat/guard.h"

namespace gw {
namespace {

constexpr std::string_view kJoin = ", ";
constexpr std::string_view kRangeMark = " - ";

// ---- Cutting text into pieces --------------------------------------------

// Bytes taken by the VMBCS character that starts with `c`.
uint32_t char_width(unsigned char c) {
    if ((c >= 0x01 && c <= 0x08) || c == 0x0B || c == 0x0C || c == 0x0E || c == 0x0F ||
        (c >= 0x18 && c <= 0x1F))
        return 2;
    if (c >= 0x10 && c <= 0x17) return 3;
    return 1;
}

bool is_trimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

struct Piece {
    std::string_view text;  // trimmed
    char ending;            // the separator after it, '\0' at the end of the text
};

enum class Cuts { Text, Number, Datetime };

bool cuts_at(std::string_view t, std::size_t i, Cuts cuts) {
    const char c = t[i];
    if (c == ',' || c == ';' || c == '\n') return true;
    if (c != '-') return false;
    switch (cuts) {
    case Cuts::Text: return false;
    case Cuts::Number:  // not inside an exponent such as "1.e-005"
        return !(i >= 2 && (t[i - 1] == 'e' || t[i - 1] == 'E') &&
                 (is_digit(t[i - 2]) || t[i - 2] == '.'));
    case Cuts::Datetime:
        return i >= 1 && i + 1 < t.size() && is_space_or_tab(t[i - 1]) && is_space_or_tab(t[i + 1]);
    }
    return false;
}

// Reads the pieces of a text one at a time, trimmed on character
// boundaries; nothing is held per piece, whatever the text's length.
class PieceReader {
public:
    PieceReader(std::string_view t, Cuts cuts) : t_(t), cuts_(cuts) {}

    // The next piece; false after the last one.
    bool next(Piece *piece) {
        if (done_) return false;
        std::size_t begin = std::string_view::npos, end = 0;
        char ending = '\0';
        while (i_ < t_.size()) {
            const std::size_t w = char_width(static_cast<unsigned char>(t_[i_]));
            if (w == 1 && cuts_at(t_, i_, cuts_)) {
                ending = t_[i_++];
                break;
            }
            const std::size_t next = std::min(t_.size(), i_ + w);
            if (w > 1 || !is_trimmed(t_[i_])) {
                if (begin == std::string_view::npos) begin = i_;
                end = next;
            }
            i_ = next;
        }
        done_ = ending == '\0';
        piece->text = begin == std::string_view::npos ? std::string_view() : t_.substr(begin, end - begin);
        piece->ending = ending;
        return true;
    }

private:
    std::string_view t_;
    Cuts cuts_;
    std::size_t i_ = 0;
    bool done_ = false;
};

// ---- Elements ---------------------------------------------------------------

// A whole decimal number: digits with an optional point and an optional
// exponent, at least one digit before the exponent.
bool is_number_text(std::string_view t) {
    std::size_t i = 0, digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digit_at(t, i)) return false;
        while (i < t.size() && is_digit(t[i])) ++i;
    }
    return i == t.size();
}

GWSTATUS read_number(std::string_view t, bool lowerBound, char *out) {
    GWFLOAT value = 0.0;
    if (!(lowerBound && t.empty())) {
        if (!is_number_text(t)) return GWE_INVALID_NUMBERLIST;
        GWSTATUS rc = float_parse(t, &value);
        if (rc != GW_OK) return rc == GWE_OVERFLOW ? rc : GWE_INVALID_NUMBERLIST;
    }
    std::memcpy(out, &value, kElementSize);
    return GW_OK;
}

GWSTATUS read_datetime(std::string_view t, bool, char *out) {
    if (t.empty()) return GWE_INVALID_DATETIME;
    ScopedStream view;
    bytes_view(view, GWSTREAMFMT_VMBCS, t.data(), static_cast<uint32_t>(t.size()));
    GWDATETIME value;
    GWSTATUS rc = GWDatetimeFromStream(&value, &view.s);
    if (rc != GW_OK) return rc;
    std::memcpy(out, &value, kElementSize);
    return GW_OK;
}

GWSTATUS write_number(const char *element, std::string *out) {
    GWFLOAT value;
    std::memcpy(&value, element, kElementSize);
    char text[kFloatTextMax];
    out->append(text, float_format(value, text));
    return GW_OK;
}

GWSTATUS write_datetime(const char *element, std::string *out) {
    GWDATETIME value;
    std::memcpy(&value, element, kElementSize);
    ScopedStream text;
    GWSTATUS rc = GWStreamFromDatetime(&text.s, &value, GWSTREAMFMT_VMBCS);
    if (rc == GW_OK) out->append(stream_data(&text.s), stream_data_length(&text.s));
    return rc;
}

// ---- Lists to text ------------------------------------------------------------

GWSTATUS render_text_list(const GWSTREAM *s, std::string *out) {
    TextListView v;
    if (!text_list_view(stream_data(s), stream_data_length(s), &v)) return GWE_INVALID_TEXTLIST;
    uint32_t at = kTextListHeader + 2 * v.count;
    for (uint32_t i = 0; i < v.count; ++i) {
        if (i) out->append(kJoin);
        out->append(v.data + at, v.entry_length(i));
        at += v.entry_length(i);
    }
    return GW_OK;
}

GWSTATUS render_value_list(const GWSTREAM *s, uint32_t format, std::string *out) {
    ValueListView v;
    if (!value_list_view(stream_data(s), stream_data_length(s), &v))
        return list_invalid_status(format);
    const auto write = format == GWSTREAMFMT_NUMBERLIST ? write_number : write_datetime;
    for (uint32_t i = 0; i < v.values + v.ranges; ++i) {
        if (i) out->append(kJoin);
        const bool range = i >= v.values;
        const uint32_t slot = range ? v.values + 2 * (i - v.values) : i;
        GWSTATUS rc = write(v.element(slot), out);
        if (rc == GW_OK && range) {
            out->append(kRangeMark);
            rc = write(v.element(slot + 1), out);
        }
        if (rc != GW_OK) return rc;
    }
    return GW_OK;
}

// ---- Text to lists ------------------------------------------------------------

GWSTATUS parse_text_list(std::string_view t, std::string *out) {
    PieceReader reader(t, Cuts::Text);
    std::string lengths, entries;
    uint32_t count = 0;
    for (Piece p; reader.next(&p);) {
        if (p.text.empty()) continue;
        if (kTextListHeader + lengths.size() + entries.size() + 2 + p.text.size() > kListMaxSize)
            return GWE_OVERFLOW;
        char word[2];
        store_u16(word, static_cast<uint16_t>(p.text.size()));
        lengths.append(word, 2);
        entries.append(p.text);
        ++count;
    }
    char header[2];
    store_u16(header, static_cast<uint16_t>(count));
    out->assign(header, 2);
    out->append(lengths);
    out->append(entries);
    return GW_OK;
}

GWSTATUS parse_value_list(std::string_view t, uint32_t format, std::string *out) {
    const bool numbers = format == GWSTREAMFMT_NUMBERLIST;
    const auto read = numbers ? read_number : read_datetime;
    PieceReader reader(t, numbers ? Cuts::Number : Cuts::Datetime);
    std::string values, ranges;
    char element[2 * kElementSize];
    for (Piece p; reader.next(&p);) {
        GWSTATUS rc;
        if (p.ending == '-') {
            // A range: this piece and the next are its bounds.
            Piece upper;
            if (!reader.next(&upper)) upper = Piece{};
            rc = read(p.text, true, element);
            if (rc == GW_OK) rc = read(upper.text, false, element + kElementSize);
            if (rc == GW_OK) ranges.append(element, 2 * kElementSize);
        } else {
            if (p.text.empty()) continue;  // nothing between two separators
            rc = read(p.text, false, element);
            if (rc == GW_OK) values.append(element, kElementSize);
        }
        if (rc != GW_OK) return rc;
        if (kValueListHeader + values.size() + ranges.size() > kListMaxSize) return GWE_OVERFLOW;
    }
    char header[kValueListHeader];
    store_u16(header, static_cast<uint16_t>(values.size() / kElementSize));
    store_u16(header + 2, static_cast<uint16_t>(ranges.size() / (2 * kElementSize)));
    out->assign(header, kValueListHeader);
    out->append(values);
    out->append(ranges);
    return GW_OK;
}

}  // namespace

GWSTATUS list_render_text(const GWSTREAM *source, GWSTREAM *text) {
    return guarded(GWE_MEMORY, [&] {
        std::string out;
        GWSTATUS rc;
        switch (source->format) {
        case GWSTREAMFMT_COMPOSITE:
            rc = composite_read(stream_data(source), stream_data_length(source), &out);
            break;
        case GWSTREAMFMT_TEXTLIST: rc = render_text_list(source, &out); break;
        case GWSTREAMFMT_NUMBERLIST:
        case GWSTREAMFMT_DATETIMELIST: rc = render_value_list(source, source->format, &out); break;
        default: rc = GWE_INVALID_CONVERSION; break;
        }
        if (rc != GW_OK) return rc;
        return stream_assign(text, GWSTREAMFMT_VMBCS, out.data(), static_cast<uint32_t>(out.size()));
    });
}

GWSTATUS list_parse_text(const char *text, uint32_t length, uint32_t format,
                         GWSTREAM *destination) {
    return guarded(GWE_MEMORY, [&] {
        std::string out;
        const std::string_view t(text, length);
        GWSTATUS rc = format == GWSTREAMFMT_TEXTLIST ? parse_text_list(t, &out)
                                                     : parse_value_list(t, format, &out);
        if (rc != GW_OK) return rc;
        // A list cut short would no longer be one: a destination too small
        // for it answers 12801 even when it allows truncation.
        uint32_t granted = 0;
        rc = stream_fit(destination, out.size(), &granted);
        if (rc != GW_OK) return rc;
        if (granted < out.size()) return GWE_OVERFLOW;
        return stream_assign(destination, format, out.data(), static_cast<uint32_t>(out.size()));
    });
}

}  // namespace gw
