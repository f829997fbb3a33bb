// Order documents over the work file OWS_WORK(CTID, JOBS, KIND, SEQ, ACTION, BODY):
// the header and lines are kept as the structure bytes until the end call.
#include "bsfn_order.h"

#include <cstring>

namespace ow {

namespace {

// Takes an order document through begin, edit line and end calls, parking the structure bytes in a
// work table in between. begin_doc checks the header, draws a job number and stores an 'H' row;
// edit_line needs that row, checks and completes a line and stores it as an 'L' row; end_doc
// replays the rows into the header and line tables. Computer name and job number tie the calls
// together, and clear_work drops the rows of a job. An OrderModule supplies the structures,
// tables, aliases and flags, so the same steps serve different kinds of order.
struct WorkRow {
    std::string action;
    std::vector<uint8_t> body;
};

// Computer name and job number of a structure; error records when missing.
bool work_key(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, std::string *ctid, int64_t *job) {
    *ctid = member_text(p, *member(s, "computerName"));
    if (ctid->empty()) {
        call.error("PARM", "Invalid parameter computerName");
        return false;
    }
    if (!member_number(p, *member(s, "jobNumber"), 0, job) || *job <= 0) {
        call.error("PARM", "Invalid parameter jobNumber");
        return false;
    }
    call.job = std::to_string(*job);
    return true;
}

std::vector<WorkRow> load_work(BsfnCall &call, const std::string &ctid, int64_t job, char kind, size_t size) {
    std::vector<WorkRow> rows;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(call.db(), "SELECT ACTION, BODY FROM OWS_WORK WHERE CTID = ?1 AND JOBS = ?2 AND KIND = ?3 "
                                      "ORDER BY SEQ", -1, &st, nullptr) != SQLITE_OK)
        return rows;
    sqlite3_bind_text(st, 1, ctid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, job);
    sqlite3_bind_text(st, 3, std::string(1, kind).c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        WorkRow r;
        r.action = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        const auto *b = static_cast<const uint8_t *>(sqlite3_column_blob(st, 1));
        // The bodies are later read at member offsets, so a row of another length must not get
        // through: it would be read past its end or with the wrong layout.
        if (static_cast<size_t>(sqlite3_column_bytes(st, 1)) != size || !b) continue;  // not ours
        // SQLite's blob pointer holds only until the next step, so the bytes are copied.
        r.body.assign(b, b + size);
        rows.push_back(r);
    }
    sqlite3_finalize(st);
    return rows;
}

bool store_work(BsfnCall &call, const std::string &ctid, int64_t job, char kind, char action, const uint8_t *p,
                size_t size) {
    sqlite3_stmt *st = nullptr;
    // SEQ counts separately per computer name, job and kind: the first row gets 0 + 1 = 1, the
    // next 2. There is no column list, so the values must follow the table's column order.
    const char *sql = "INSERT INTO OWS_WORK VALUES(?1, ?2, ?3, (SELECT coalesce(max(SEQ), 0) + 1 FROM OWS_WORK "
                      "WHERE CTID = ?1 AND JOBS = ?2 AND KIND = ?3), ?4, ?5)";
    if (sqlite3_prepare_v2(call.db(), sql, -1, &st, nullptr) != SQLITE_OK) {
        call.error("SQL", std::string("Database error: ") + sqlite3_errmsg(call.db()));
        return false;
    }
    std::string k(1, kind), a(1, action);
    sqlite3_bind_text(st, 1, ctid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, job);
    sqlite3_bind_text(st, 3, k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 5, p, static_cast<int>(size), SQLITE_TRANSIENT);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    if (!ok) call.error("SQL", std::string("Database error: ") + sqlite3_errmsg(call.db()));
    sqlite3_finalize(st);
    return ok;
}

bool exists(BsfnCall &call, const std::string &table, const ColumnValues &key) {
    std::string where;
    for (size_t i = 0; i < key.names.size(); i++)
        where += (i ? " AND " : "") + quote_ident(key.names[i]) + " = ?" + std::to_string(i + 1);
    return query1(call, "SELECT 1 FROM " + quote_ident(table) + " WHERE " + where, key.values);
}

std::string bind_text(const Bind &b) { return b.isText ? b.text : std::to_string(b.number); }

// The order key of a line: its own key members, else the header's, else defaults.
ColumnValues order_key(const OrderModule &m, const ColumnValues &line, const ColumnValues &header) {
    ColumnValues key;
    // A part with no source is left out, such as DOCO on a new order before end_doc has drawn its
    // number, so the key can be shorter than headerKey.
    for (const std::string &a : m.headerKey) {
        if (const Bind *b = line.get(a))
            key.set(a, *b);
        else if (const Bind *h = header.get(a))
            key.set(a, *h);
        else if (a == "DCTO")
            key.set(a, text_value(m.orderType));
        else if (a == "SFXO" && m.suffix)
            key.set(a, text_value(m.suffix));
    }
    return key;
}

// Finds an item by short, second or third number: ITM, LITM, AITM.
bool find_item(BsfnCall &call, const std::string &text, std::string out[3]) {
    sqlite3_stmt *st = nullptr;
    // One text is compared with three columns, so it may match several items, say the short number
    // of one and the third number of another; the lowest ITM then wins.
    if (sqlite3_prepare_v2(call.db(), "SELECT ITM, LITM, AITM FROM F4101 WHERE ITM = ?1 OR LITM = ?1 OR AITM = ?1 "
                                      "ORDER BY ITM LIMIT 1", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    for (int i = 0; found && i < 3; i++) out[i] = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    sqlite3_finalize(st);
    return found;
}

int64_t pow10(int n) {
    int64_t v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

// Quantity times price at the extended amount's decimals; false on overflow.
bool extend(BsfnCall &call, int64_t qty, const char *qtyAlias, int64_t price, const char *priceAlias,
            const char *amountAlias, int64_t *out) {
    int64_t v;
    if (__builtin_mul_overflow(qty, price, &v)) return false;
    // The product carries the decimals of both factors, and shift is how many must go to reach the
    // amount's. A quantity of 3 (0 decimals) at 12345 (4 decimals) is 37035; for an amount with 2
    // decimals shift is 2 and the result 370, or 3.70. The division drops the rest without
    // rounding.
    int shift = dd_decimals(call, qtyAlias) + dd_decimals(call, priceAlias) - dd_decimals(call, amountAlias);
    if (shift >= 0) {
        *out = v / pow10(shift);
        return true;
    }
    return !__builtin_mul_overflow(v, pow10(-shift), out);
}

// Collects a line's columns and completes them for a new row of the order.
bool line_row(const OrderModule &m, BsfnCall &call, const uint8_t *body, const ColumnValues &header,
              const ColumnValues &key, ColumnValues *row) {
    const OW_STRUCT_INFO &ls = struct_info(m.lineStruct);
    if (!collect(call, ls, body, m.lineTable, row)) return false;
    // order_key looked at the line first, so this adds the parts the line lacks and leaves its own
    // values as they were.
    for (size_t i = 0; i < key.names.size(); i++) row->set(key.names[i], key.values[i]);
    std::string item[3];
    std::string text = member_text(body, *member(ls, "itemNumberText"));
    if (!text.empty() && find_item(call, text, item)) {
        row->set("ITM", text_value(item[0]));
        row->set("LITM", text_value(item[1]));
        row->set("AITM", text_value(item[2]));
    }
    // Columns the line leaves out come from the header where it has them.
    const ObjectSpec *t = call.env->catalog.find(m.lineTable);
    // Walking the line table's columns keeps header columns that this table does not have out of
    // the INSERT. It has to follow the steps above, as a column already set is not replaced.
    for (const Column &c : t->columns)
        if (!row->get(c.alias))
            if (const Bind *h = header.get(c.alias)) row->set(c.alias, *h);
    // Blank statuses are given yet empty after trimming, hence the second test. LTTR is looked up
    // after this set, since adding a column may move the values.
    const Bind *nx = row->get("NXTR");
    if (!nx || nx->text.empty()) row->set("NXTR", text_value(m.nextStatus));
    const Bind *lt = row->get("LTTR");
    if (!lt || lt->text.empty()) row->set("LTTR", text_value(m.lastStatus));
    // An extended price sent with the line or taken from the header stands. Otherwise it is
    // quantity times price, and a row lacking either goes in without it.
    if (!row->get("AEXP") && row->get("UORG") && row->get(m.priceAlias)) {
        int64_t amount;
        if (!extend(call, row->get("UORG")->number, "UORG", row->get(m.priceAlias)->number, m.priceAlias, "AEXP",
                    &amount)) {
            call.error("AEXP", "Extended price is out of range");
            return false;
        }
        row->set("AEXP", int_value(amount));
    }
    row->set("UPMJ", text_value(today_iso()));
    return true;
}

ColumnValues line_key(const ColumnValues &orderKey, const ColumnValues &line) {
    ColumnValues key = orderKey;
    if (const Bind *lnid = line.get("LNID")) key.set("LNID", *lnid);
    return key;
}

void delete_rows(BsfnCall &call, const std::string &table, const ColumnValues &key) {
    std::string where;
    for (size_t i = 0; i < key.names.size(); i++)
        where += (i ? " AND " : "") + quote_ident(key.names[i]) + " = ?" + std::to_string(i + 1);
    exec_sql(call, "DELETE FROM " + quote_ident(table) + " WHERE " + where, key.values);
}

}  // namespace

int begin_doc(const OrderModule &m, BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info(m.beginStruct);
    if (!check_parms(call, s, p, "ACD", m.beginFlags, true)) return ER_ERROR;
    ColumnValues h;
    if (!collect(call, s, p, m.headerTable, &h)) return ER_ERROR;
    char action = member_char(p, *member(s, "actionCode"));
    if (action == 'A') {
        // Each lookup is guarded by a null test, and the three checks run independently, so the
        // caller learns of several faults at once.
        const Bind *co = h.get("KCOO"), *mcu = h.get(m.branchAlias), *an8 = h.get("AN8");
        if (!co || !query1(call, "SELECT 1 FROM F0010 WHERE CO = ?1", {*co}))
            call.error("KCOO", "Order company " + (co ? co->text : std::string()) + " is not valid");
        if (!mcu || !query1(call, "SELECT 1 FROM F0006 WHERE MCU = ?1", {*mcu}))
            call.error(m.branchAlias, "Branch plant " + (mcu ? mcu->text : std::string()) + " is not valid");
        std::string at1;
        if (!an8 || !query1(call, "SELECT AT1 FROM F0101 WHERE AN8 = ?1", {*an8}, &at1) ||
            at1 != std::string(1, m.partyType))
            call.error("AN8", "Address number " + (an8 ? std::to_string(an8->number) : std::string()) +
                                  " is not of search type " + std::string(1, m.partyType));
        // The default goes into the structure and not into h, because end_doc reads the header
        // back from the stored bytes.
        const OW_MEMBER *type = member_by_column(s, m.headerTable, "DCTO");
        if (!h.get("DCTO")) set_text(p, *type, m.orderType);
    } else if (const Bind *doco = h.get("DOCO")) {
        // A change or delete without DOCO is not checked here, since end_doc may still get the
        // number from its own structure or from a line.
        ColumnValues key = order_key(m, ColumnValues(), h);
        if (!exists(call, m.headerTable, key))
            call.error("DOCO", "Order " + std::to_string(doco->number) + " does not exist");
    }
    if (call.failed()) return ER_ERROR;
    int64_t job;
    // Drawn after the checks, so a refused header uses up no job number.
    if (!next_number(call, "JOB", &job)) return ER_ERROR;
    // Must come before store_work, so that the caller and the stored bytes hold the same job
    // number.
    set_number(p, *member(s, "jobNumber"), job, 0);
    call.job = std::to_string(job);
    std::string ctid = member_text(p, *member(s, "computerName"));
    store_work(call, ctid, job, 'H', action, p, s.size);
    return call.result();
}

int edit_line(const OrderModule &m, BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info(m.lineStruct);
    const OW_STRUCT_INFO &hs = struct_info(m.beginStruct);
    if (!check_parms(call, s, p, "ACD", m.lineFlags, true)) return ER_ERROR;
    std::string ctid;
    int64_t job;
    if (!work_key(call, s, p, &ctid, &job)) return ER_ERROR;
    std::vector<WorkRow> head = load_work(call, ctid, job, 'H', hs.size);
    if (head.empty()) {
        call.error("PARM", "Invalid parameter jobNumber");
        return ER_ERROR;
    }
    ColumnValues h, l;
    if (!collect(call, hs, head[0].body.data(), m.headerTable, &h) || !collect(call, s, p, m.lineTable, &l))
        return ER_ERROR;
    char action = member_char(p, *member(s, "actionCode"));
    std::string item[3];
    std::string text = member_text(p, *member(s, "itemNumberText"));
    if (!text.empty() && !find_item(call, text, item))
        call.error("ITM", "Item " + text + " is not in the item master");
    else if (text.empty() && action == 'A')
        call.error("ITM", "Item number is required");
    if (action == 'A') {
        const Bind *qty = l.get("UORG"), *price = l.get(m.priceAlias);
        if (!qty || qty->number <= 0) call.error("UORG", "Quantity ordered must be above zero");
        if (price && price->number < 0) call.error(m.priceAlias, "Unit price cannot be negative");
    }
    ColumnValues key = order_key(m, l, h);
    // The action that will be stored; it differs from the caller's when a change turns into an add
    // below.
    char effective = action;
    const OW_MEMBER *lnid = member_by_column(s, m.lineTable, "LNID");
    if (action != 'A') {
        if (!l.get("LNID") || !key.get("DOCO")) {
            call.error("LNID", "The line to change is not named");
        } else if (!exists(call, m.lineTable, line_key(key, l))) {
            const OW_MEMBER *add = m.addNewLineMember ? member(s, m.addNewLineMember) : nullptr;
            // With this flag at '1', a change to a line that does not exist becomes an add and
            // keeps the line number sent by the caller.
            if (action == 'C' && add && member_char(p, *add) == '1')
                effective = 'A';
            else
                call.error("LNID", "Line " + bind_text(*l.get("LNID")) + " of order " + bind_text(*key.get("DOCO")) +
                                       " does not exist");
        }
    }
    if (call.failed()) return ER_ERROR;
    // Loaded before this line is stored: numbering looks at the earlier lines, and the totals
    // append the current one themselves.
    std::vector<WorkRow> lines = load_work(call, ctid, job, 'L', s.size);
    if (effective == 'A' && !l.get("LNID")) {
        // Next line number in steps of 1.000 past the order's and this job's lines.
        int64_t last = 0;
        if (const Bind *doco = key.get("DOCO")) {
            std::string v;
            query1(call, "SELECT coalesce(max(LNID), 0) FROM " + quote_ident(m.lineTable) + " WHERE DOCO = ?1",
                   {*doco}, &v);
            last = strtoll(v.c_str(), nullptr, 10);
        }
        for (const WorkRow &w : lines) {
            int64_t n;
            if (member_number(w.body.data(), *lnid, 3, &n) && n > last) last = n;
        }
        // Goes to the next whole step above the highest number: last 2500 (2.500) gives (2 + 1) *
        // 1000 = 3000, last 3000 gives 4000, and without earlier lines the first is 1000.
        set_number(p, *lnid, (last / 1000 + 1) * 1000, 3);
    }
    if (m.branchPrices) {
        const OW_MEMBER *price = member_by_column(s, m.lineTable, m.priceAlias);
        const OW_MEMBER *cost = member_by_column(s, m.lineTable, "UNCS");
        const Bind *mcu = l.get("MCU") ? l.get("MCU") : h.get(m.branchAlias);
        std::string up, uc;
        if (!text.empty() && mcu)
            query1(call, "SELECT UPRC, UNCS FROM F4102 WHERE ITM = ?1 AND MCU = ?2",
                   {text_value(item[0]), *mcu}, &up);
        // Without a branch row up is empty and strtoll gives 0, so the price becomes zero and an
        // added line gets the warning below.
        if (!given(p, *price)) set_number(p, *price, strtoll(up.c_str(), nullptr, 10), dd_decimals(call, m.priceAlias));
        // A filled up also proves that mcu is not null, which the query below depends on.
        if (!given(p, *cost) && !up.empty()) {
            query1(call, "SELECT UNCS FROM F4102 WHERE ITM = ?1 AND MCU = ?2", {text_value(item[0]), *mcu}, &uc);
            set_number(p, *cost, strtoll(uc.c_str(), nullptr, 10), dd_decimals(call, "UNCS"));
        }
        int64_t unit = 0;
        member_number(p, *price, dd_decimals(call, m.priceAlias), &unit);
        // Level 1 makes this a warning: failed() ignores it and the line is still stored.
        if (effective == 'A' && unit == 0) call.error(m.priceAlias, "Unit price is zero", 1);
        // Running totals of the document's lines, this one included.
        int64_t total = 0, cost_total = 0;
        // The copy is taken after number, price and cost were written, so this line counts with
        // its final values.
        lines.push_back(WorkRow{std::string(1, effective), std::vector<uint8_t>(p, p + s.size)});
        for (const WorkRow &w : lines) {
            int64_t q = 0, pr = 0, c = 0, amount = 0, ext = 0;
            member_number(w.body.data(), *member_by_column(s, m.lineTable, "UORG"), 0, &q);
            member_number(w.body.data(), *price, dd_decimals(call, m.priceAlias), &pr);
            member_number(w.body.data(), *cost, dd_decimals(call, "UNCS"), &c);
            if (!member_number(w.body.data(), *member_by_column(s, m.lineTable, "AEXP"), 2, &amount))
                extend(call, q, "UORG", pr, m.priceAlias, "AEXP", &amount);
            extend(call, q, "UORG", c, "UNCS", "ECST", &ext);
            total += amount;
            cost_total += ext;
        }
        set_number(p, *member(s, "DetailWKOrderTotal"), total, 2);
        set_number(p, *member(s, "DetailWKForeignOrderTotal"), 0, 2);
        set_number(p, *member(s, "DetailWKTotalCost"), cost_total, 2);
    }
    // Stores effective and not action, as end_doc acts on the stored code. It comes last because
    // the values filled in above must be in the bytes that end_doc reads.
    store_work(call, ctid, job, 'L', effective, p, s.size);
    return call.result();
}

int end_doc(const OrderModule &m, BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info(m.endStruct);
    const OW_STRUCT_INFO &hs = struct_info(m.beginStruct);
    const OW_STRUCT_INFO &ls = struct_info(m.lineStruct);
    // No action list is passed because the action comes from the stored header row.
    if (!check_parms(call, s, p, nullptr, m.endFlags, true)) return ER_ERROR;
    std::string ctid;
    int64_t job;
    if (!work_key(call, s, p, &ctid, &job)) return ER_ERROR;
    std::vector<WorkRow> head = load_work(call, ctid, job, 'H', hs.size);
    if (head.empty()) {
        call.error("PARM", "No document was begun for job " + std::to_string(job));
        return ER_ERROR;
    }
    const uint8_t *hb = head[0].body.data();
    char action = head[0].action.empty() ? '?' : head[0].action[0];
    call.action = std::string(1, action);
    std::vector<WorkRow> lines = load_work(call, ctid, job, 'L', ls.size);
    ColumnValues h;
    if (!collect(call, hs, hb, m.headerTable, &h)) return ER_ERROR;
    int64_t doco = 0;
    if (action == 'A') {
        // The order number is drawn at the end call, so a document that is begun and never ended
        // uses none. A DOCO sent with a new header is replaced.
        if (!next_number(call, m.numberKind, &doco)) return ER_ERROR;
        h.set("DOCO", int_value(doco));
    } else {
        int64_t n;
        if (m.endOrderNumberIn && member_number(p, *member(s, m.endOrderNumberIn), 0, &n))
            h.set("DOCO", int_value(n));
        if (const Bind *d = h.get("DOCO")) doco = d->number;
    }
    ColumnValues key = order_key(m, ColumnValues(), h);
    // Defaults that order_key filled in, such as the order type, go back into h, so that the
    // header row and the new lines both get them.
    for (size_t i = 0; i < key.names.size(); i++) h.set(key.names[i], key.values[i]);
    h.set("UPMJ", text_value(today_iso()));
    if (action == 'A') {
        insert_row(call, m.headerTable, h);
    } else if (action == 'C' && doco) {
        if (!exists(call, m.headerTable, key))
            call.error("DOCO", "Order " + std::to_string(doco) + " does not exist");
        else
            update_row(call, m.headerTable, h, key);
    } else if (action == 'D' && lines.empty()) {
        // With no lines stored, a delete means the whole order. When lines are stored, the loop
        // below handles those lines and the header stays.
        if (!doco || !exists(call, m.headerTable, key)) {
            call.error("DOCO", "Order " + std::to_string(doco) + " does not exist");
        } else {
            delete_rows(call, m.lineTable, key);
            delete_rows(call, m.headerTable, key);
        }
    }
    for (const WorkRow &w : lines) {
        // Tested on each pass, so a failure stops the lines after it, and a header failure above
        // stops the first one too.
        if (call.failed()) break;
        ColumnValues l;
        if (!collect(call, ls, w.body.data(), m.lineTable, &l)) break;
        ColumnValues lk = order_key(m, l, h);
        if (!doco)
            if (const Bind *d = lk.get("DOCO")) doco = d->number;
        char la = w.action.empty() ? '?' : w.action[0];
        if (la == 'A') {
            ColumnValues row;
            if (line_row(m, call, w.body.data(), h, lk, &row)) insert_row(call, m.lineTable, row);
        } else if (la == 'C') {
            // Columns the line does not give stay as they are in the table; the defaults of
            // line_row apply to new rows alone.
            l.set("UPMJ", text_value(today_iso()));
            update_row(call, m.lineTable, l, line_key(lk, l));
        } else {
            delete_rows(call, m.lineTable, line_key(lk, l));
        }
    }
    if (call.failed()) return ER_ERROR;
    set_number(p, *member(s, "orderNumber"), doco, 0);
    // Modules that leave this off keep the work rows after the end call, until clear_work removes
    // them.
    if (m.deleteWorkOnEnd)
        exec_sql(call, "DELETE FROM OWS_WORK WHERE CTID = ?1 AND JOBS = ?2", {text_value(ctid), int_value(job)});
    return call.result();
}

int clear_work(BsfnCall &call, const char *structName, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info(structName);
    std::string ctid = member_text(p, *member(s, "computerName"));
    int64_t job = 0;
    if (member_number(p, *member(s, "jobNumber"), 0, &job)) call.job = std::to_string(job);
    // Takes out header and line rows together, since KIND is not in the condition. Matching no
    // rows is success too, so it can follow an end_doc that already removed them.
    exec_sql(call, "DELETE FROM OWS_WORK WHERE CTID = ?1 AND JOBS = ?2", {text_value(ctid), int_value(job)});
    return ER_SUCCESS;
}

}  // namespace ow
