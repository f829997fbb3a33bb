// Order address (F4006) and the item master check.
#include <cstring>

#include "bsfn_common.h"

namespace ow {

namespace {

// The four key members given and the order existing; the row's key out.
bool address_key(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, ColumnValues *all, ColumnValues *key) {
    if (!collect(call, s, p, "F4006", all)) return false;
    for (const char *alias : {"DOCO", "DCTO", "KCOO", "ANTY"}) {
        const Bind *b = all->get(alias);
        // A key text of blanks is given but trims to empty, so it is refused like a missing one.
        if (!b || (b->isText && b->text.empty())) {
            call.error(alias, std::string("Invalid parameter ") + member_by_column(s, "F4006", alias)->name);
            continue;
        }
        // The order of this loop matters: key->values must run DOCO, DCTO, KCOO, ANTY to fit ?1 to
        // ?4 in the statements below.
        key->set(alias, *b);
    }
    // The first three values are taken next, so an incomplete key has to stop here, after the loop
    // has reported its missing parts.
    if (call.failed()) return false;
    std::vector<Bind> order(key->values.begin(), key->values.begin() + 3);
    // The order may stand in either header table; both halves reuse the same three parameters, and
    // one row from either is enough.
    const char *sql = "SELECT 1 FROM F4201 WHERE DOCO = ?1 AND DCTO = ?2 AND KCOO = ?3 UNION ALL "
                      "SELECT 1 FROM F4301 WHERE DOCO = ?1 AND DCTO = ?2 AND KCOO = ?3";
    if (!query1(call, sql, order)) {
        call.error("DOCO", "Order " + std::to_string(order[0].number) + " " + order[1].text + " " + order[2].text +
                               " does not exist");
        return false;
    }
    return true;
}

const char *kRowSql = "SELECT 1 FROM F4006 WHERE DOCO = ?1 AND DCTO = ?2 AND KCOO = ?3 AND ANTY = ?4";

}  // namespace

int UpdateOrderAddress(BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info("OW_ORDER_ADDRESS");
    ColumnValues all, key;
    if (!address_key(call, s, p, &all, &key)) return ER_ERROR;
    // Decides between update and insert by the full key. The trace action then tells which it was:
    // C for a row already there, A for a new one.
    bool present = query1(call, kRowSql, key.values);
    call.action = present ? "C" : "A";
    if (present)
        update_row(call, "F4006", all, key);
    else
        insert_row(call, "F4006", all);
    // The answers of the row helpers are not looked at above because a failed statement leaves a
    // level 2 record, which makes this ER_ERROR.
    return call.result();
}

int DeleteOrderAddress(BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info("OW_ORDER_ADDRESS");
    ColumnValues all, key;
    call.action = "D";
    if (!address_key(call, s, p, &all, &key)) return ER_ERROR;
    // A DELETE that matches no rows would pass as success, so the row is looked up first.
    if (!query1(call, kRowSql, key.values)) {
        call.error("ANTY", "Order address " + key.get("ANTY")->text + " does not exist");
        return ER_ERROR;
    }
    exec_sql(call, "DELETE FROM F4006 WHERE DOCO = ?1 AND DCTO = ?2 AND KCOO = ?3 AND ANTY = ?4", key.values);
    return call.result();
}

int VerifyAndGetItemMaster(BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info("OW_ITEM_CHECK");
    static const char *columns[] = {"ITM", "LITM", "AITM"};
    char kind = member_char(p, *member(s, "itemKind"));
    Bind text, branch;
    if (kind < '1' || kind > '3') call.error("PARM", "Invalid parameter itemKind");
    if (!read_member(call, p, *member(s, "itemNumber"), 0, &text)) return ER_ERROR;
    if (!read_member(call, p, *member(s, "branchPlant"), 0, &branch)) return ER_ERROR;
    if (text.text.empty()) call.error("PARM", "Invalid parameter itemNumber");
    if (call.failed()) return ER_ERROR;
    // itemKind is a digit character: '2' minus '1' gives index 1, LITM. A column name cannot be a
    // bound parameter, so it is taken from this fixed list.
    std::string col = columns[kind - '1'];
    std::string itm, litm, aitm;
    if (!query1(call, "SELECT ITM FROM F4101 WHERE " + col + " = ?1", {text}, &itm)) {
        call.error("ITM", "Item " + text.text + " is not in the item master");
        return ER_ERROR;
    }
    // A blank branch skips the stock check.
    if (!branch.text.empty() &&
        !query1(call, "SELECT 1 FROM F4102 WHERE ITM = ?1 AND MCU = ?2", {text_value(itm), branch})) {
        call.error("MCU", "Item " + text.text + " is not stocked at branch " + branch.text);
        return ER_ERROR;
    }
    query1(call, "SELECT LITM FROM F4101 WHERE ITM = ?1", {text_value(itm)}, &litm);
    query1(call, "SELECT AITM FROM F4101 WHERE ITM = ?1", {text_value(itm)}, &aitm);
    MATH_NUMERIC shortNumber;
    // Converted before the first output member is written, so on failure the caller's structure is
    // left unchanged.
    if (ParseNumericString(&shortNumber, itm.c_str()) != MN_OK) {
        call.error("ITM", "Short item number " + itm + " is not a number");
        return ER_ERROR;
    }
    memcpy(p + member(s, "shortItemNumber")->place, &shortNumber, sizeof shortNumber);
    set_text(p, *member(s, "secondItemNumber"), litm);
    set_text(p, *member(s, "thirdItemNumber"), aitm);
    return call.result();
}

}  // namespace ow
