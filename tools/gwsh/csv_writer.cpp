// The CSV writer: quotes only what needs quoting, so that text read by the
// reader is written back byte for byte.
#include "csv.h"

namespace gwsh {

namespace {
constexpr size_t kFlushAt = 1 << 16;
}

void CsvWriter::append_field(std::string &out, std::string_view text, bool null, char separator) {
    if (null) return;
    // A leading byte-order mark would be taken for the file's own.
    bool quote = text.empty() || text.substr(0, 3) == "\xEF\xBB\xBF";
    for (char c : text)
        if (c == separator || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    if (!quote) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void CsvWriter::field(std::string_view text, bool null) {
    if (!first_) buffer_.push_back(separator_);
    first_ = false;
    append_field(buffer_, text, null, separator_);
}

void CsvWriter::end_record() {
    buffer_.push_back('\n');
    first_ = true;
    if (buffer_.size() >= kFlushAt) flush();
}

bool CsvWriter::flush() {
    if (!buffer_.empty() && out_) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
        buffer_.clear();
    }
    if (out_ && std::fflush(out_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace gwsh
