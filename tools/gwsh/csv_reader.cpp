// The CSV reader: one pass over the text, fields as views into it.
#include "csv.h"

#include <cstring>

namespace gwsh {

// Splits CSV text held in memory into records without copying, except for fields with doubled
// quotes, whose text is rebuilt in unescaped_. Each call of next skips blank lines, notes the
// spans of one record, and turns them into views at the end. The data must outlive the reader, and
// the views last until the next call, which clears the buffer. An error is final: fail records it
// and moves to the end of the data.
CsvReader::CsvReader(std::string_view data, char separator)
    : data_(data), separator_(separator) {
    if (data_.size() >= 3 && std::memcmp(data_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

bool CsvReader::fail(size_t line, const char *what) {
    error_ = "line " + std::to_string(line) + ": " + what;
    pos_ = data_.size();
    return false;
}

bool CsvReader::next(std::vector<CsvField> &fields) {
    fields.clear();
    spans_.clear();
    unescaped_.clear();
    if (!error_.empty()) return false;
    const char *d = data_.data();
    const size_t n = data_.size();

    // Blank lines between records are no records.
    while (pos_ < n && (d[pos_] == '\n' || (d[pos_] == '\r' && pos_ + 1 < n && d[pos_ + 1] == '\n'))) {
        pos_ += d[pos_] == '\r' ? 2 : 1;
        ++line_;
    }
    if (pos_ >= n) return false;
    record_line_ = line_;

    for (;;) {
        if (pos_ < n && d[pos_] == '"') {
            // Quoted: up to the closing quote, "" standing for one quote.
            const size_t start_line = line_;
            size_t p = ++pos_;
            // Several fields of a record may share unescaped_, so the place where this one starts
            // is kept.
            size_t own_begin = unescaped_.size();
            bool own = false;
            for (;;) {
                const void *q = p < n ? std::memchr(d + p, '"', n - p) : nullptr;
                if (!q) return fail(start_line, "a quoted field is not closed");
                const size_t at = static_cast<const char *>(q) - d;
                // Line breaks inside quotes count too, so later records and errors carry the right
                // line number.
                for (size_t i = p; i < at; ++i) line_ += d[i] == '\n';
                if (at + 1 < n && d[at + 1] == '"') {
                    if (!own) {
                        own = true;
                        // The first doubled quote moves the field into the buffer, from its start;
                        // later pieces are appended from p. For `"a""b"` the buffer gets a, then a
                        // quote, then b.
                        unescaped_.append(d + pos_, at - pos_);
                    } else {
                        unescaped_.append(d + p, at - p);
                    }
                    unescaped_.push_back('"');
                    p = at + 2;
                    continue;
                }
                if (own) {
                    unescaped_.append(d + p, at - p);
                    spans_.push_back({own_begin, unescaped_.size() - own_begin, true, true});
                } else {
                    spans_.push_back({pos_, at - pos_, true, false});
                }
                pos_ = at + 1;
                break;
            }
            if (pos_ < n && d[pos_] != separator_ && d[pos_] != '\n' &&
                !(d[pos_] == '\r' && pos_ + 1 < n && d[pos_ + 1] == '\n') &&
                !(d[pos_] == '\r' && pos_ + 1 == n))
                return fail(line_, "text after the closing quote of a field");
        } else {
            // Unquoted: up to the separator or the line end.
            size_t p = pos_;
            while (p < n && d[p] != separator_ && d[p] != '\n' && d[p] != '"') ++p;
            if (p < n && d[p] == '"') return fail(line_, "a quote inside an unquoted field");
            size_t end = p;
            // The scan does not stop at CR, so the CR of a CRLF, or one ending the text, is cut
            // off here and the field `x` does not become `x` plus CR.
            if (end > pos_ && (p == n || d[p] == '\n') && d[end - 1] == '\r') --end;
            spans_.push_back({pos_, end - pos_, false, false});
            pos_ = p;
        }
        if (pos_ < n && d[pos_] == separator_) {
            // A separator promises another field, so `a,` at the end of the text goes round once
            // more and yields a second, empty field.
            ++pos_;
            continue;
        }
        // Line end (LF, CRLF, or a CR that ends the text) or end of text.
        if (pos_ < n && d[pos_] == '\r') ++pos_;
        if (pos_ < n && d[pos_] == '\n') {
            ++pos_;
            ++line_;
        }
        break;
    }

    fields.reserve(spans_.size());
    // Views are made after the whole record is read, because unescaped_ may move its storage as it
    // grows and would leave earlier views dangling.
    for (const Span &s : spans_) {
        const char *base = s.own ? unescaped_.data() : d;
        fields.push_back({std::string_view(base + s.begin, s.length), s.quoted});
    }
    return true;
}

}  // namespace gwsh
