// Commands that read and write through the data operations: catalog,
// select, fetch, execute, insert / update / remove of FIELD=VALUE records,
// commit and rollback.
#include <strings.h>

#include "commands.h"
#include "writes.h"

namespace gwsh {

namespace {

// Runs the shell's data commands on the session's connection. A command that opens a result
// prepares the shared cursor, lets a GWConnection call describe columns into its fieldlist, and
// leaves the printing to show_result; records beyond the page stay in s.cursor for a later fetch.
// The order prepare, operation, describe, fetch must hold, since the operation fills the list
// prepare allocated and describe reads it back. A write takes the CSV form or builds a one-record
// buffer, selects the table, writes, and finishes through end_write.
constexpr GWSTATUS kNoResultSet = 12316;

// Records fetched per call for display.
GWINT page_capacity(const ShellState &s) {
    // A page size of 20 gives a list of 20 records. A size of 0 (show all) or of 1000 and more
    // gives 1000, which bounds the list while Cursor::fetch loops for the rest.
    if (s.pageSize > 0 && s.pageSize < 1000) return static_cast<GWINT>(s.pageSize);
    return 1000;
}

// How an operation's result reaches the cursor.
enum class Described {
    Now,       // the operation appended the columns (select, catalog)
    OnFetch,   // a count of -1 may mean a result set described by the first fetch
};

// Shows the result an operation described into the cursor: up to a page,
// with a hint when more records wait.  Without a result set, `count`
// (when known) is reported with `counted`.
bool show_result(ShellState &s, GWINT count, bool limited, Described described,
                 const char *counted = "") {
    const auto report_count = [&] {
        // A negative count means the operation did not know it: nothing is printed, yet the
        // command still succeeds.
        if (count >= 0)
            note(s, std::to_string(count) + (count == 1 ? " record" : " records") + counted);
        return true;
    };
    if (!s.cursor.describe(count)) {
        // No columns were appended. A known count, even 0, settles that there are no rows to show;
        // with OnFetch and -1 the answer is left to the first fetch.
        if (described == Described::Now || count >= 0) return report_count();
        s.cursor.describe_on_fetch();
    }
    auto out = make_formatter(s.format, s.out);
    uint64_t rows = 0;
    const GWSTATUS rc = s.cursor.fetch(s.session.handle(), limited ? s.pageSize : 0,
                                       s.session.charsets().terminal, *out, rows);
    // The first fetch found no columns either, so the statement had no result set. This must be
    // tested before the general failure check, or such a statement would be reported as an error.
    if (rc == kNoResultSet && described == Described::OnFetch) return report_count();
    if (rc != 0) return fail_runtime(s, rc);
    if (s.cursor.open()) note(s, "(more records: fetch)");
    return true;
}

bool catalog(ShellState &s, GWINT objectType) {
    // prepare closes the cursor first, so a result set still waiting for `fetch` is given up here
    // even if the catalog call then fails.
    GWSTATUS rc = s.cursor.prepare(page_capacity(s));
    GWINT count = 0;
    if (rc == 0) rc = GWConnectionCatalog(s.session.handle(), objectType, s.cursor.list(), &count);
    if (rc != 0) {
        s.cursor.close();
        return fail_runtime(s, rc);
    }
    // Not limited: the whole catalog is printed whatever the page size, which then affects just
    // the size of each fetch.
    return show_result(s, count, false, Described::Now);
}

// FIELD=VALUE words into a one-record buffer; `keyFrom` is the index of
// the first word whose field is a key (words.size() for none).
bool build_record(ShellState &s, const std::vector<Word> &words, size_t keyFrom,
                  RecordBuffer &record) {
    std::vector<Assignment> values(words.size());
    std::vector<std::string> names;
    std::vector<uint32_t> flags;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string error;
        if (!parse_assignment(words[i], values[i], error)) return fail_usage(s, error);
        names.push_back(values[i].name);
        // With keyFrom 0 the whole record is key fields, with words.size() none is. For `A=1 K=2`
        // and keyFrom 1, A is a plain field and K a key.
        flags.push_back(i >= keyFrom ? GWFIELDF_KEY : 0);
    }
    GWSTATUS rc = record.create(names, 1, s.session.charsets().terminal, flags);
    for (size_t i = 0; rc == 0 && i < values.size(); ++i)
        rc = record.set(i, 0, values[i].value, values[i].null);
    if (rc != 0) return fail_runtime(s, rc);
    return true;
}

// `insert|update|remove TABLE from FILE.csv [key K1,K2]`: true when the
// words have that form (then `handled` holds the command's result).
bool csv_form(ShellState &s, WriteOp op, const Invocation &in, bool &handled) {
    // A bare `from` as third word, in any letter case, followed by a file name selects this form.
    // With three words or fewer the line is left to the FIELD=VALUE form.
    if (in.words.size() < 4 || strcasecmp(in.words[2].text.c_str(), "from") != 0 ||
        in.words[2].equals != std::string::npos)
        return false;
    std::vector<std::string> keys;
    size_t next = 4;
    if (op == WriteOp::Update) {
        // Update must be told which CSV columns are keys, so it takes exactly six words. Returning
        // true with `handled` false keeps the caller from parsing the same words as assignments.
        if (in.words.size() != 6 || strcasecmp(in.words[4].text.c_str(), "key") != 0) {
            handled = fail_usage(s, "update TABLE from FILE.csv key KEY[,KEY...]");
            return true;
        }
        std::string list = in.words[5].text;
        // Splits at commas and drops empty names: `A,,B` gives A and B. The last name ends at
        // list.size(), which sets start one past the end and stops the loop.
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            if (comma > start) keys.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        next = 6;
    }
    // The size is at least `next` by now (4 checked above, or exactly 6 for update), so a mismatch
    // means extra words and words[next] exists.
    if (in.words.size() != next) {
        handled = fail_usage(s, "unexpected '" + in.words[next].text + "'");
        return true;
    }
    handled = write_csv(s, op, in.words[1].text, in.words[3].text, keys);
    return true;
}

bool write_fields(ShellState &s, WriteOp op, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (in.words.size() < 3) {
        const Command *c = find_command(in.words[0].text);
        return fail_usage(s, std::string("usage: ") + c->usage);
    }
    bool handled = false;
    // Tried before the words are read as assignments, because `from` and the file name are not
    // FIELD=VALUE and would be refused there.
    if (csv_form(s, op, in, handled)) return handled;

    std::vector<Word> words(in.words.begin() + 2, in.words.end());
    // Starts as "no keys", which is what insert needs. Remove makes the whole list keys, and
    // update moves the mark to where its `where` stood.
    size_t keyFrom = words.size();
    if (op == WriteOp::Remove) keyFrom = 0;
    if (op == WriteOp::Update) {
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i].equals == std::string::npos && strcasecmp(words[i].text.c_str(), "where") == 0) {
                // Dropping `where` moves the first key into its place, so i is already the key
                // index: `A=1 where K=2` becomes `A=1 K=2` with keyFrom 1.
                words.erase(words.begin() + static_cast<long>(i));
                keyFrom = i;
                break;
            }
        // 0 means nothing stood before `where`. words.size() means `where` was absent or had
        // nothing after it. Either way the update lacks values or keys and is refused before
        // anything is written.
        if (keyFrom == 0 || keyFrom == words.size())
            return fail_usage(s, "update TABLE FIELD=VALUE ... where KEY=VALUE ...");
    }
    RecordBuffer record;
    // The words are parsed before the table is selected, so a malformed assignment ends the
    // command without a call to use_table.
    if (!build_record(s, words, keyFrom, record)) return false;
    if (!use_table(s, in.words[1].text)) return false;
    GWINT done = 0;
    const GWSTATUS rc = write_window(s, op, record, 1, done);
    if (rc != 0) {
        fail_runtime(s, rc);
        return end_write(s, false);
    }
    // The count is noted after end_write succeeds, so the user is not told of written records when
    // finishing the write failed.
    if (!end_write(s, true)) return false;
    note(s, std::to_string(done) + (done == 1 ? " record " : " records ") + write_verb(op));
    return true;
}

}  // namespace

bool cmd_tables(ShellState &s, const Invocation &) {
    if (!need_connection(s)) return false;
    return catalog(s, GWOBJECT_METADATA);
}

bool cmd_fields(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (in.words.size() != 2) return fail_usage(s, "usage: fields TABLE");
    // The table must be selected first: the catalog call is given just an object type and no table
    // name.
    return use_table(s, in.words[1].text) && catalog(s, GWOBJECT_FIELD);
}

bool cmd_indexes(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (in.words.size() > 2) return fail_usage(s, "usage: indexes [TABLE]");
    if (in.words.size() == 2 && !use_table(s, in.words[1].text)) return false;
    return catalog(s, GWOBJECT_INDEX);
}

bool cmd_select(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (in.words.size() < 2) return fail_usage(s, "usage: select TABLE [FIELD=VALUE ...]");
    RecordBuffer keys;
    const std::vector<Word> words(in.words.begin() + 2, in.words.end());
    // keyFrom 0 turns the given words into key fields. Without words the buffer is never created
    // and its list is passed on as it stands, for a select without key values.
    if (!words.empty() && !build_record(s, words, 0, keys)) return false;
    if (!use_table(s, in.words[1].text)) return false;
    GWSTATUS rc = s.cursor.prepare(page_capacity(s));
    GWINT count = 0;
    if (rc == 0)
        rc = GWConnectionSelect(s.session.handle(), keys.list(), 1, s.cursor.list(), &count);
    if (rc != 0) {
        s.cursor.close();
        return fail_runtime(s, rc);
    }
    // Limited to s.pageSize; what remains keeps the cursor open for cmd_fetch.
    return show_result(s, count, true, Described::Now);
}

bool cmd_fetch(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    if (!s.cursor.open()) return fail_usage(s, "no open result set (select first)");
    uint64_t limit = s.pageSize;
    if (in.words.size() > 1) {
        const std::string &text = in.words[1].text;
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
            return fail_usage(s, "fetch count '" + text + "' is not a count");
        // At most 18 digits, so the number fits in 64 bits and stoull cannot overflow. `fetch 0`
        // asks for the rest of the set, as 0 means no limit to Cursor::fetch.
        limit = std::stoull(text);
    }
    auto out = make_formatter(s.format, s.out);
    uint64_t rows = 0;
    const GWSTATUS rc = s.cursor.fetch(s.session.handle(), limit, s.session.charsets().terminal,
                                       *out, rows);
    if (rc != 0) return fail_runtime(s, rc);
    if (s.cursor.open()) note(s, "(more records: fetch)");
    return true;
}

bool cmd_execute(ShellState &s, const Invocation &in) {
    if (!need_connection(s)) return false;
    // Taken from the raw line and not from the split words, so the statement keeps its own quotes
    // and spacing.
    const std::string_view statement = rest_of_line(in.line, in.words, 1);
    if (statement.empty()) return fail_usage(s, "usage: execute STATEMENT");
    Stream text(statement, s.session.charsets().terminal);
    GWSTATUS rc = s.cursor.prepare(page_capacity(s));
    GWINT count = 0;
    if (rc == 0) rc = GWConnectionExecute(s.session.handle(), text.get(), s.cursor.list(), &count);
    if (rc != 0) {
        s.cursor.close();
        fail_runtime(s, rc);
        return end_write(s, false);
    }
    const bool shown = show_result(s, count, true, Described::OnFetch, " changed");
    // A statement that changed something is committed like any write.
    if (!s.cursor.open() && shown) return end_write(s, true);
    return shown;
}

bool cmd_insert(ShellState &s, const Invocation &in) { return write_fields(s, WriteOp::Insert, in); }
bool cmd_update(ShellState &s, const Invocation &in) { return write_fields(s, WriteOp::Update, in); }
bool cmd_remove(ShellState &s, const Invocation &in) { return write_fields(s, WriteOp::Remove, in); }

namespace {
// Shared by commit and rollback, which differ in the action code alone. The cursor's state is left
// untouched.
bool action(ShellState &s, GWINT what) {
    if (!need_connection(s)) return false;
    const GWSTATUS rc = GWConnectionAction(s.session.handle(), what);
    if (rc != 0) return fail_runtime(s, rc);
    return true;
}
}  // namespace

bool cmd_commit(ShellState &s, const Invocation &) { return action(s, GWACTION_COMMIT); }
bool cmd_rollback(ShellState &s, const Invocation &) { return action(s, GWACTION_ROLLBACK); }

}  // namespace gwsh
