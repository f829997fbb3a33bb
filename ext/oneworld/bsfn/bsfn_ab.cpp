// Address book business function: AddressBookMasterMBF over F0101 and F0116.
#include <cstring>

#include "bsfn_common.h"

namespace ow {

namespace {

// Parameter-only address rows of the structure and the F0116 columns they fill.
const struct { const char *member, *alias; } kAddressRows[] = {
    {"AddressLine1", "ADD1"}, {"AddressLine2", "ADD2"}, {"AddressLine3", "ADD3"}, {"AddressLine4", "ADD4"},
    {"PostalCode", "ADDZ"},   {"City", "CTY1"},         {"State", "ADDS"},        {"Country", "CTR"},
};

// Rows the caller did not give add no column to the output. A row that cannot be read makes the
// result false, but the loop goes on to the remaining rows.
bool address_values(BsfnCall &call, const OW_STRUCT_INFO &s, const uint8_t *p, ColumnValues *out) {
    bool ok = true;
    for (auto &r : kAddressRows) {
        const OW_MEMBER &m = *member(s, r.member);
        Bind v;
        if (!given(p, m)) continue;
        if (read_member(call, p, m, 0, &v))
            out->set(r.alias, v);
        else
            ok = false;
    }
    return ok;
}

}  // namespace

int AddressBookMasterMBF(BsfnCall &call, uint8_t *p) {
    const OW_STRUCT_INFO &s = struct_info("OW_AB_MBF");
    if (!check_parms(call, s, p, "ACD", {{"flag1", '1'}, {"flag2", '1'}, {"flag3", '1'}}, false)) return ER_ERROR;
    ColumnValues ab, al;
    if (!collect(call, s, p, "F0101", &ab) || !address_values(call, s, p, &al)) return ER_ERROR;
    char action = member_char(p, *member(s, "actionCode"));
    const OW_MEMBER &numberMember = *member(s, "AddressBookNumber");
    const Bind *an8 = ab.get("AN8");
    if (const Bind *at1 = ab.get("AT1")) {
        // The size test comes first because strchr would also match the terminating NUL. The error
        // does not return here: checks accumulate until call.failed() is tested before the first
        // write.
        if (at1->text.size() != 1 || !strchr("CVEO", at1->text[0]))
            call.error("AT1", "Search type " + at1->text + " is not valid");
    }
    // Stays 0 when no number was given; an add then draws one from next_number, while other
    // actions report 0 as not existing.
    int64_t number = an8 ? an8->number : 0;
    ColumnValues key;
    if (action == 'A') {
        if (!an8) {
            if (!next_number(call, "AB", &number)) return ER_ERROR;
        } else if (query1(call, "SELECT 1 FROM F0101 WHERE AN8 = ?1", {*an8})) {
            call.error("AN8", "Address number " + std::to_string(number) + " already exists");
        }
        const Bind *alph = ab.get("ALPH");
        if (!alph || alph->text.empty()) call.error("ALPH", "Alpha name is required");
        if (!ab.get("AT1")) call.error("AT1", "Search type is required");
    } else if (!an8 || !query1(call, "SELECT 1 FROM F0101 WHERE AN8 = ?1", {*an8})) {
        // Change and delete both need an existing F0101 row. Testing an8 first keeps the query
        // from dereferencing a null pointer.
        call.error("AN8", "Address number " + std::to_string(number) + " does not exist");
    } else if (action == 'D') {
        std::string order;
        // One query searches both order tables with the same bound number; a hit from either
        // blocks the delete and names the order.
        if (query1(call, "SELECT DOCO FROM F4301 WHERE AN8 = ?1 UNION ALL SELECT DOCO FROM F4201 WHERE AN8 = ?1",
                   {*an8}, &order))
            call.error("AN8", "Address number " + std::to_string(number) + " is used by order " + order);
    }
    // No row is inserted, updated or deleted above this point, so a failed check leaves F0101 and
    // F0116 as they were.
    if (call.failed()) return ER_ERROR;
    key.set("AN8", int_value(number));
    if (action == 'D') {
        exec_sql(call, "DELETE FROM F0116 WHERE AN8 = ?1", key.values);
        exec_sql(call, "DELETE FROM F0101 WHERE AN8 = ?1", key.values);
    } else {
        std::string today = today_iso();
        // Sets the final number in both rows, as an add may have drawn it from next_number.
        ab.set("AN8", int_value(number));
        ab.set("UPMJ", text_value(today));
        al.set("AN8", int_value(number));
        al.set("UPMJ", text_value(today));
        if (action == 'A') {
            // The && skips the F0116 insert when the F0101 one fails; the outcome is judged by
            // call.failed() below.
            insert_row(call, "F0101", ab) && insert_row(call, "F0116", al);
        } else {
            update_row(call, "F0101", ab, key);
            // An address may have no F0116 row yet, so a change inserts it then.
            if (query1(call, "SELECT 1 FROM F0116 WHERE AN8 = ?1", key.values))
                update_row(call, "F0116", al, key);
            else
                insert_row(call, "F0116", al);
        }
    }
    if (call.failed()) return ER_ERROR;
    // Hands the number back in the caller's structure, which is how an add without one learns what
    // was assigned.
    set_number(p, numberMember, number, 0);
    return call.result();
}

}  // namespace ow
