// What a command prints: columns with their runtime types and rows of
// rendered values, handed to a formatter (aligned table, CSV or JSON).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gwsh {

// How a value is written: numbers bare in JSON and right-aligned in
// tables, text quoted in JSON, NULL distinct from empty text everywhere.
enum class CellKind { Null, Number, Text };

struct Cell {
    std::string text;
    CellKind kind = CellKind::Null;
};

struct Column {
    std::string name;
    int type = 0;  // GWTYPE_*
};

class Formatter {
public:
    virtual ~Formatter() = default;
    virtual void begin(const std::vector<Column> &columns) = 0;
    virtual void row(const std::vector<Cell> &cells) = 0;
    virtual void end() = 0;
};

enum class Format { Table, Csv, Json };

// Parses "table", "csv" or "json"; false for anything else.
bool parse_format(const std::string &name, Format &format);
std::unique_ptr<Formatter> make_formatter(Format format, std::FILE *out);

// Terminal width of UTF-8 or other locale text, for alignment.
size_t display_width(const std::string &text);

// JSON string literal of the text (quotes included), escaping what JSON
// requires; bytes of 0x80 and above pass through.
void append_json_string(std::string &out, const std::string &text);

}  // namespace gwsh
