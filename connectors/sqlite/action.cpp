// GWXAction: 1 reset ends the result set; 2 truncate removes every row of
// the Metadata table (in the transaction); 3 commit; 4 rollback (which
// also ends the result set); 5 clear ends the result set and lets go of
// the prepared write statements.
#include "errors.h"
#include "result_set.h"
#include "sql_text.h"
#include "table_info.h"
#include "transaction.h"

namespace nsqlite {
namespace {

GWSTATUS truncate(Connection &c) {
    const std::string table = c.properties.text(GWPROP_METADATA, c.text_format());
    if (table.empty()) return report(c, kNoValue, GWINT(GWPROP_METADATA), {});
    TableInfo info;
    GWSTATUS rc = read_table_info(c, table, &info);
    if (rc == 0) rc = begin_write(c);
    if (rc != 0) return rc;
    c.result.reset();
    return exec(c, ("DELETE FROM " + quoted(table)).c_str());
}

GWSTATUS action(Connection &c, GWINT what) {
    if (!c.db) return kNotConnected;
    switch (what) {
    case GWACTION_RESET: c.result.reset(); return 0;
    case GWACTION_TRUNCATE: return truncate(c);
    case GWACTION_COMMIT: return commit(c);
    case GWACTION_ROLLBACK: return rollback(c);
    case GWACTION_CLEAR: c.close_statements(); return 0;
    default: return kUnavailable;
    }
}

}  // namespace
}  // namespace nsqlite

extern "C" GWXEXPORT GWSTATUS GWXAction(void *ctx, GWINT what) {
    return nsqlite::guarded([&] { return nsqlite::action(nsqlite::connection_of(ctx), what); });
}
