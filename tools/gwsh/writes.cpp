// Shared steps of the writing commands.
#include "writes.h"

namespace gwsh {

namespace {
constexpr GWSTATUS kNotOffered = 12289;
}

const char *write_verb(WriteOp op) {
    switch (op) {
    case WriteOp::Update: return "updated";
    case WriteOp::Remove: return "removed";
    case WriteOp::Insert: break;
    }
    return "inserted";
}

bool use_table(ShellState &s, const std::string &table) {
    Stream name(table, s.session.charsets().terminal);
    const GWSTATUS rc = GWConnectionSetPropertyStream(s.session.handle(), GWPROP_METADATA, name.get());
    if (rc != 0) return fail_runtime(s, rc);
    return true;
}

GWSTATUS write_window(ShellState &s, WriteOp op, const RecordBuffer &records, GWINT count,
                      GWINT &done) {
    done = 0;
    const GWCONNECTION c = s.session.handle();
    switch (op) {
    case WriteOp::Update: return GWConnectionUpdate(c, records.list(), 1, count, &done);
    case WriteOp::Remove: return GWConnectionRemove(c, records.list(), 1, count, &done);
    case WriteOp::Insert: break;
    }
    return GWConnectionInsert(c, records.list(), 1, count, &done);
}

bool end_write(ShellState &s, bool ok) {
    if (!ok) {
        // The command's own message has been printed.  Under autocommit
        // nothing of it stays; otherwise the open transaction is the
        // user's to end.  A connector without transactions answers 12289.
        if (s.autocommit) GWConnectionAction(s.session.handle(), GWACTION_ROLLBACK);
        return false;
    }
    if (!s.autocommit) return true;
    const GWSTATUS rc = GWConnectionAction(s.session.handle(), GWACTION_COMMIT);
    if (rc != 0 && rc != kNotOffered) return fail_runtime(s, rc);
    return true;
}

}  // namespace gwsh
