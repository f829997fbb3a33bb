// Aligned tables: the rows of one result are held until its end, so that
// every column gets the width of its widest value.  Numbers are aligned to
// the right, NULL is written NULL and empty text stays empty.
#include <cwchar>

#include "result.h"

namespace gwsh {

// Lays out a result as a table sized in terminal columns rather than bytes. begin() starts the
// widths from the column names, row() stores the cells and widens the columns, and end() writes
// everything, since widths and alignment are final only then. display_width() serves both for
// measuring and for padding, so the two agree; it follows the current locale.
size_t display_width(const std::string &text) {
    std::mbstate_t state{};
    size_t width = 0;
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        wchar_t wc;
        const size_t used = std::mbrtowc(&wc, p, left, &state);
        // -1 marks an invalid sequence and -2 one cut short by the end of the text. The conversion
        // state cannot be carried on after either, so it starts afresh at the next byte.
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            // Not a character of the locale: one column per byte.
            state = std::mbstate_t{};
            ++width;
            ++p;
            --left;
            continue;
        }
        // mbrtowc returns 0 for a null character; stepping one byte keeps the loop moving.
        const size_t step = used == 0 ? 1 : used;
        const int w = ::wcwidth(wc);
        // Wide characters count 2 and combining ones 0; wcwidth gives -1 for unprintable ones,
        // counted as 1.
        width += w < 0 ? 1 : static_cast<size_t>(w);
        p += step;
        left -= step;
    }
    return width;
}

namespace {

const char kNull[] = "NULL";

class TableFormatter : public Formatter {
public:
    explicit TableFormatter(std::FILE *out) : out_(out) {}

    void begin(const std::vector<Column> &columns) override {
        columns_ = columns;
        rows_.clear();
        widths_.assign(columns.size(), 0);
        right_.assign(columns.size(), false);
        for (size_t i = 0; i < columns.size(); ++i) widths_[i] = display_width(columns[i].name);
    }

    void row(const std::vector<Cell> &cells) override {
        for (size_t i = 0; i < cells.size() && i < widths_.size(); ++i) {
            const Cell &c = cells[i];
            // sizeof includes the terminating zero, so the width of NULL is 4.
            const size_t w = c.kind == CellKind::Null ? sizeof kNull - 1 : display_width(c.text);
            if (w > widths_[i]) widths_[i] = w;
            // One number is enough to align the column's header, numbers and NULLs to the right.
            if (c.kind == CellKind::Number) right_[i] = true;
        }
        rows_.push_back(cells);
    }

    void end() override {
        std::string line;
        for (size_t i = 0; i < columns_.size(); ++i) put(line, i, columns_[i].name, right_[i]);
        emit(line);
        line.clear();
        for (size_t i = 0; i < columns_.size(); ++i) {
            // As wide as the " | " between cells, which keeps the rule in line with the rows.
            if (i) line += "-+-";
            line.append(widths_[i], '-');
        }
        emit(line);
        for (const std::vector<Cell> &cells : rows_) {
            line.clear();
            for (size_t i = 0; i < columns_.size(); ++i) {
                // A row shorter than the header is filled up with blank cells.
                if (i >= cells.size()) {
                    put(line, i, std::string(), false);
                    continue;
                }
                const Cell &c = cells[i];
                // Text stays on the left even in a column that also holds numbers.
                put(line, i, c.kind == CellKind::Null ? std::string(kNull) : c.text,
                    c.kind != CellKind::Text && right_[i]);
            }
            emit(line);
        }
        // Releases the held rows as soon as they are written.
        rows_.clear();
        std::fflush(out_);
    }

private:
    void put(std::string &line, size_t i, const std::string &text, bool right) {
        if (i) line += " | ";
        const size_t w = display_width(text);
        // With width 5 and text "42" the padding is 3, placed before the text when aligned right.
        const size_t pad = widths_[i] > w ? widths_[i] - w : 0;
        if (right) line.append(pad, ' ');
        line += text;
        // The last column gets no padding after its text.
        if (!right && i + 1 < columns_.size()) line.append(pad, ' ');
    }

    // Appends the newline to the caller's string, so callers clear it before building the next
    // line.
    void emit(std::string &line) {
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), out_);
    }

    std::FILE *out_;
    std::vector<Column> columns_;
    std::vector<std::vector<Cell>> rows_;
    std::vector<size_t> widths_;
    std::vector<bool> right_;
};

}  // namespace

std::unique_ptr<Formatter> make_table_formatter(std::FILE *out) {
    return std::make_unique<TableFormatter>(out);
}

}  // namespace gwsh
