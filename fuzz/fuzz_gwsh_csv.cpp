// gwsh's CSV reader over any bytes.  Every record it accepts must come back
// unchanged when written by the CSV writer and read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    gwsh::CsvReader reader(text);
    std::vector<gwsh::CsvField> fields, again;
    size_t lastLine = 0;
    while (reader.next(fields)) {
        if (fields.empty() || reader.record_line() <= lastLine) std::abort();
        lastLine = reader.record_line();
        std::string written;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) written.push_back(',');
            gwsh::CsvWriter::append_field(written, fields[i].text, fields[i].is_null(), ',');
        }
        written.push_back('\n');
        // A record of one NULL field is a blank line, which is no record.
        if (fields.size() == 1 && fields[0].is_null()) continue;
        gwsh::CsvReader back(written);
        if (!back.next(again) || again.size() != fields.size()) std::abort();
        for (size_t i = 0; i < fields.size(); ++i)
            if (again[i].text != fields[i].text || again[i].is_null() != fields[i].is_null())
                std::abort();
        if (back.next(again)) std::abort();
    }
    if (reader.offset() > reader.size()) std::abort();
    return 0;
}
