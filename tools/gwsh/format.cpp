// Choosing a formatter by name.
#include "result.h"

namespace gwsh {

// Maps a format name to a Format, and a Format to the formatter that writes results to `out`.
std::unique_ptr<Formatter> make_table_formatter(std::FILE *out);
std::unique_ptr<Formatter> make_csv_formatter(std::FILE *out);
std::unique_ptr<Formatter> make_json_formatter(std::FILE *out);

bool parse_format(const std::string &name, Format &format) {
    // An unknown name leaves `format` as it was, so the caller's default survives.
    if (name == "table") format = Format::Table;
    else if (name == "csv") format = Format::Csv;
    else if (name == "json") format = Format::Json;
    else return false;
    return true;
}

std::unique_ptr<Formatter> make_formatter(Format format, std::FILE *out) {
    switch (format) {
    case Format::Csv: return make_csv_formatter(out);
    case Format::Json: return make_json_formatter(out);
    // Table shares the final return, which also serves a value outside the enum.
    case Format::Table: break;
    }
    return make_table_formatter(out);
}

}  // namespace gwsh
