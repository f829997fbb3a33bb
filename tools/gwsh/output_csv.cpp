// CSV output: a header of the column names, then one record per row, in the
// form the CSV reader takes back.
#include "csv.h"
#include "result.h"

namespace gwsh {

namespace {

class CsvFormatter : public Formatter {
public:
    explicit CsvFormatter(std::FILE *out) : writer_(out) {}

    void begin(const std::vector<Column> &columns) override {
        for (const Column &c : columns) writer_.field(c.name);
        writer_.end_record();
    }
    void row(const std::vector<Cell> &cells) override {
        for (const Cell &c : cells) writer_.field(c.text, c.kind == CellKind::Null);
        writer_.end_record();
    }
    void end() override { writer_.flush(); }

private:
    CsvWriter writer_;
};

}  // namespace

std::unique_ptr<Formatter> make_csv_formatter(std::FILE *out) {
    return std::make_unique<CsvFormatter>(out);
}

}  // namespace gwsh
