// CSV in and out: load (and update / remove) records of a CSV file in
// windows of many records per call, and export selected records.  A file
// is checked whole before anything is written, so a malformed line
// changes nothing.
#include <strings.h>

#include "commands.h"
#include "csv.h"
#include "mapped_file.h"
#include "progress.h"
#include "writes.h"

namespace gwsh {

namespace {

// The header's names, and the number of records, of a well-formed file.
bool check_csv(ShellState &s, const std::string &path, std::string_view data,
               std::vector<std::string> &names, uint64_t &records) {
    CsvReader reader(data);
    std::vector<CsvField> fields;
    // next() answers false both at the end of the data and at a malformed line; only a non-empty
    // error() tells them apart. An empty file therefore ends up as "no header line".
    if (!reader.next(fields))
        return fail_usage(s, path + ": " + (reader.error().empty() ? "no header line" : reader.error()));
    names.clear();
    for (const CsvField &f : fields) {
        if (f.text.empty()) return fail_usage(s, path + ": line 1: a column without a name");
        // Copied into strings of their own, because the loop below fills the same fields vector
        // again for each record.
        names.emplace_back(f.text);
    }
    records = 0;
    while (reader.next(fields)) {
        if (fields.size() != names.size())
            return fail_usage(s, path + ": line " + std::to_string(reader.record_line()) + ": " +
                                     std::to_string(fields.size()) + " fields where the header has " +
                                     std::to_string(names.size()));
        ++records;
    }
    // The loop also stops at a malformed line, so without this check the records before it would
    // pass for the whole file.
    if (!reader.error().empty()) return fail_usage(s, path + ": " + reader.error());
    return true;
}

}  // namespace

// Goes through the file twice: check_csv validates and counts, then a second reader fills windows
// and sends them. Keys and table are settled in between, so a wrong name is reported before the
// first write.
bool write_csv(ShellState &s, WriteOp op, const std::string &table, const std::string &path,
               const std::vector<std::string> &keys) {
    if (!need_connection(s)) return false;
    MappedFile file;
    std::string error;
    if (!file.open(path, error)) return fail_usage(s, error);
    std::vector<std::string> names;
    uint64_t total = 0;
    if (!check_csv(s, path, file.data(), names, total)) return false;

    // A remove uses every column of the file as key. Otherwise only the columns named in keys are
    // flagged: with the header id,label and the key ID, the flags become GWFIELDF_KEY and 0.
    std::vector<uint32_t> flags(names.size(), op == WriteOp::Remove ? GWFIELDF_KEY : 0);
    for (const std::string &key : keys) {
        size_t i = 0;
        while (i < names.size() && strcasecmp(names[i].c_str(), key.c_str()) != 0) ++i;
        if (i == names.size()) return fail_usage(s, path + ": no column '" + key + "'");
        flags[i] = GWFIELDF_KEY;
    }
    if (!use_table(s, table)) return false;

    RecordBuffer records;
    // The buffer is no larger than the file needs, and at least 1 for a file with only a header.
    // With s.window at 100, 250 records go out as 100, 100 and 50, while 30 records get a window
    // of 30.
    const GWINT window =
        static_cast<GWINT>(std::max<uint64_t>(1, std::min<uint64_t>(total, s.window)));
    GWSTATUS rc = records.create(names, window, s.session.charsets().files, flags);
    if (rc != 0) return fail_runtime(s, rc);

    // Starts again at the top of the mapped data. As check_csv has matched each record against the
    // header, the column index in the loop below stays within the columns created.
    CsvReader reader(file.data());
    std::vector<CsvField> fields;
    reader.next(fields);  // the header
    Progress progress(std::string(op == WriteOp::Insert ? "loading " : "writing ") + table);
    uint64_t done = 0, written = 0;
    size_t firstLine = 0;
    bool more = true;
    while (more && rc == 0) {
        GWINT filled = 0;
        // The order of the two conditions matters: with a full window next() is not called, so no
        // record is read and then dropped. If the total is an exact multiple of the window, one
        // more round finds nothing, leaves filled at 0 and ends the loop.
        while (filled < window && (more = reader.next(fields))) {
            // Kept for the error message. A value that cannot be stored stops the window before it
            // is sent, so the first unwritten record is the window's first, not the one that
            // failed.
            if (filled == 0) firstLine = reader.record_line();
            for (size_t c = 0; c < fields.size() && rc == 0; ++c)
                rc = records.set(c, static_cast<size_t>(filled), fields[c].text, fields[c].is_null());
            if (rc != 0) break;
            ++filled;
        }
        if (rc != 0 || filled == 0) break;
        GWINT count = 0;
        rc = write_window(s, op, records, filled, count);
        if (rc != 0) break;
        done += static_cast<uint64_t>(filled);
        // A count of 0 or below adds nothing, which also keeps a negative one from turning into a
        // huge unsigned number.
        written += count > 0 ? static_cast<uint64_t>(count) : 0;
        progress.update(done, double(reader.offset()) / double(reader.size()));
    }
    // Ends the progress display before any message is printed, on success and on failure alike.
    progress.finish();
    if (rc != 0) {
        fail_runtime(s, rc);
        // Under autocommit the rollback takes back the windows before too.
        const std::string from = path + ": the records from line " + std::to_string(firstLine);
        // Without autocommit the earlier windows are left for the user to commit or roll back, so
        // the message has to name the line from which records are missing.
        fail_usage(s, s.autocommit
                          ? from + " on failed; nothing was " + write_verb(op) + " (rolled back)"
                          : from + " on were not " + write_verb(op) +
                                "; those before wait in the open transaction");
        return end_write(s, false);
    }
    // The write counts as done only when this step succeeds too; otherwise no record count is
    // printed.
    if (!end_write(s, true)) return false;
    // A load reports the records sent, the other operations the sum of the counts that
    // write_window handed back.
    note(s, std::to_string(op == WriteOp::Insert ? done : written) +
                (done == 1 ? " record " : " records ") + write_verb(op));
    return true;
}

bool cmd_load(ShellState &s, const Invocation &in) {
    if (in.words.size() != 3) return fail_usage(s, "usage: load TABLE FILE.csv");
    // No keys are passed, so no column is flagged as key for an insert.
    return write_csv(s, WriteOp::Insert, in.words[1].text, in.words[2].text, {});
}

bool cmd_export(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (in.words.size() < 3) return fail_usage(s, "usage: export TABLE FILE.csv [KEY=VALUE ...]");
    const std::string &table = in.words[1].text;
    const std::string &path = in.words[2].text;

    // Key values, as for select.
    std::vector<Assignment> values;
    std::vector<std::string> names;
    for (size_t i = 3; i < in.words.size(); ++i) {
        Assignment a;
        std::string error;
        if (!parse_assignment(in.words[i], a, error)) return fail_usage(s, error);
        // The name is copied before a is moved from, and both lists grow together, so names[i]
        // stays the column of values[i].
        names.push_back(a.name);
        values.push_back(std::move(a));
    }
    RecordBuffer keys;
    if (!names.empty()) {
        // Key values were typed on the command line and use the terminal's character set, while
        // the rows fetched below are written in the one for files.
        GWSTATUS rc = keys.create(names, 1, s.session.charsets().terminal,
                                  std::vector<uint32_t>(names.size(), GWFIELDF_KEY));
        for (size_t i = 0; rc == 0 && i < values.size(); ++i)
            rc = keys.set(i, 0, values[i].value, values[i].null);
        if (rc != 0) return fail_runtime(s, rc);
    }
    if (!use_table(s, table)) return false;

    // A cursor of its own, so the export leaves the shell's open cursor where it is.
    Cursor cursor;
    GWSTATUS rc = cursor.prepare(s.window);
    GWINT count = 0;
    if (rc == 0) rc = GWConnectionSelect(s.session.handle(), keys.list(), 1, cursor.list(), &count);
    if (rc != 0) return fail_runtime(s, rc);
    if (!cursor.describe(count)) return fail_usage(s, "the select of '" + table + "' has no columns");

    // "wb" empties an existing file, so it is opened only after the select has succeeded and has
    // columns; a wrong table or key leaves an earlier export intact.
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) return fail_usage(s, path + ": cannot be written");
    auto formatter = make_formatter(Format::Csv, out);
    Progress progress("exporting " + table);
    uint64_t rows = 0;
    rc = cursor.fetch(s.session.handle(), 0, s.session.charsets().files, *formatter, rows, &progress);
    progress.finish();
    // The formatter writes to out, so it has to be gone before the file is closed.
    formatter.reset();
    // fclose writes out what is still buffered, so a full disk may show only here. The file is
    // closed before rc is looked at, so a failed fetch does not leak it.
    const bool closed = std::fclose(out) == 0;
    if (rc != 0) return fail_runtime(s, rc);
    if (!closed) return fail_usage(s, path + ": cannot be written");
    note(s, std::to_string(rows) + (rows == 1 ? " record" : " records") + " exported");
    return true;
}

}  // namespace gwsh
