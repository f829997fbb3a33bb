// CSV files as gwsh reads and writes them: comma-separated, fields quoted
// with '"' (a quote inside doubled), records ending in LF or CRLF, line
// breaks allowed inside quoted fields, a UTF-8 byte-order mark skipped at
// the start.  An unquoted empty field is NULL; "" is empty text, so NULL and
// empty text survive a round trip.  Blank lines between records are skipped.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace gwsh {

struct CsvField {
    std::string_view text;
    bool quoted = false;
    bool is_null() const { return !quoted && text.empty(); }
};

// Reads records from text held in memory (a mapped file or a string).  The
// views it hands out point into that text, or into the reader's own buffer
// for fields with doubled quotes; they stay valid until the next record.
class CsvReader {
public:
    explicit CsvReader(std::string_view data, char separator = ',');

    // The next record into `fields`; false at the end of the data or on a
    // malformed record (then error() tells what and where).
    bool next(std::vector<CsvField> &fields);

    const std::string &error() const { return error_; }
    // The line the last record began on (1-based).
    size_t record_line() const { return record_line_; }
    // Bytes read so far (for progress).
    size_t offset() const { return pos_; }
    size_t size() const { return data_.size(); }

private:
    bool fail(size_t line, const char *what);

    std::string_view data_;
    char separator_;
    size_t pos_ = 0;
    size_t line_ = 1;
    size_t record_line_ = 0;
    std::string error_;
    std::string unescaped_;
    // Where each field of the current record lies: in data_ or unescaped_.
    struct Span {
        size_t begin, length;
        bool quoted, own;
    };
    std::vector<Span> spans_;
};

// Writes records into a buffer that it hands to a file whenever it grows
// past a threshold, and at flush().
class CsvWriter {
public:
    explicit CsvWriter(std::FILE *out, char separator = ',') : out_(out), separator_(separator) {}
    ~CsvWriter() { flush(); }

    void field(std::string_view text, bool null = false);
    void end_record();
    // False when the file refused the bytes.
    bool flush();
    // The text of one field as it is written (for tests and for other
    // writers of the same form).
    static void append_field(std::string &out, std::string_view text, bool null, char separator);

private:
    std::FILE *out_;
    char separator_;
    bool first_ = true;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace gwsh
