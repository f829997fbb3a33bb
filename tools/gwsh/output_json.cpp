// JSON output: one array per result, one object per row (keys in column
// order), numbers as the exact decimal text the runtime holds.
#include "result.h"

namespace gwsh {

// Writes each result as a JSON array, row by row, without holding the rows. begin() prepares the
// escaped keys and opens the array, row() builds one object in a reused buffer and writes it, and
// end() closes the array and flushes. append_json_string() does the quoting for both keys and
// values.
void append_json_string(std::string &out, const std::string &text) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // The unsigned type keeps bytes from 0x80 up out of the control range below and makes the
    // shift by 4 a valid index into kHex.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

namespace {

// JSON has no literal for these: they go as strings.
bool json_number(const std::string &text) {
    return !text.empty() && text != "nan" && text != "inf" && text != "-inf";
}

class JsonFormatter : public Formatter {
public:
    explicit JsonFormatter(std::FILE *out) : out_(out) {}

    void begin(const std::vector<Column> &columns) override {
        keys_.clear();
        for (const Column &c : columns) {
            std::string key;
            // Keys are escaped once per result instead of once per row.
            append_json_string(key, c.name);
            keys_.push_back(key);
        }
        rows_ = 0;
        std::fputs("[", out_);
    }

    void row(const std::vector<Cell> &cells) override {
        // The comma goes before every row but the first, so none trails the last and the row count
        // need not be known ahead.
        line_.assign(rows_++ ? ",\n {" : "\n {");
        // Cells beyond the number of columns have no key and are dropped.
        for (size_t i = 0; i < cells.size() && i < keys_.size(); ++i) {
            if (i) line_ += ", ";
            line_ += keys_[i];
            line_ += ": ";
            const Cell &c = cells[i];
            if (c.kind == CellKind::Null) line_ += "null";
            else if (c.kind == CellKind::Number && json_number(c.text)) line_ += c.text;
            else append_json_string(line_, c.text);
        }
        line_.push_back('}');
        std::fwrite(line_.data(), 1, line_.size(), out_);
    }

    void end() override {
        // Without rows the output is "[]" on one line; otherwise the bracket gets its own line.
        std::fputs(rows_ ? "\n]\n" : "]\n", out_);
        std::fflush(out_);
    }

private:
    std::FILE *out_;
    std::vector<std::string> keys_;
    std::string line_;
    size_t rows_ = 0;
};

}  // namespace

std::unique_ptr<Formatter> make_json_formatter(std::FILE *out) {
    return std::make_unique<JsonFormatter>(out);
}

}  // namespace gwsh
