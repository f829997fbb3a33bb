// Business functions: wiring, each function's validation, and committed
// writes checked by reading the database directly.
#include "ow_bsfn_fixture.h"

namespace {

using owtest::get;
using owtest::set;

// Builders for the steps of an order: begin, any number of lines, then end or clear. The steps are
// tied together by the job number that the begin call writes into its structure, so the line, end
// and clear structures must be built after that call has run. The builders only fill structures;
// each test makes the calls itself and can overwrite members first.
class Orders : public owtest::Bsfn {
protected:
    // Gives a header that passes validation for an add. The value-initialized structure leaves
    // members that are not set here as zero bytes.
    OW_PO_BEGIN po_begin(const char *action) {
        OW_PO_BEGIN b{};
        set(b, "OW_PO_BEGIN", "computerName", "TESTHOST");
        set(b, "OW_PO_BEGIN", "actionCode", action);
        set(b, "OW_PO_BEGIN", "flag66", "1");
        set(b, "OW_PO_BEGIN", "flag67", "2");
        set(b, "OW_PO_BEGIN", "HeaderAddNewLineToExistingOrder", "0");
        // Only an add needs company, branch and supplier from here. For a change or a delete the
        // test sets HeaderOrderNumber to pick an existing order.
        if (*action == 'A') {
            set(b, "OW_PO_BEGIN", "HeaderOrderCompany", "00001");
            set(b, "OW_PO_BEGIN", "HeaderBranchPlant", "M30");
            set(b, "OW_PO_BEGIN", "HeaderSupplierNumber", "4343");
        }
        return b;
    }
    // An empty item, quantity or price is not set at all, which differs from passing "0". A change
    // can thus send a quantity alone and keep the stored price, while "0" reaches the function as
    // a real value to be checked.
    OW_PO_LINE po_line(const OW_PO_BEGIN &b, const char *item, const char *qty, const char *price) {
        OW_PO_LINE l{};
        // Copies the number as raw bytes, with no trip through text. Before the begin call has run
        // this would copy a zero-filled job number.
        memcpy(&l.jobNumber, &b.jobNumber, sizeof l.jobNumber);
        set(l, "OW_PO_LINE", "computerName", "TESTHOST");
        // A line follows the action of its document; a line added to an existing order still
        // carries C and is marked by a member of its own.
        l.actionCode = b.actionCode;
        set(l, "OW_PO_LINE", "flag116", "2");
        set(l, "OW_PO_LINE", "flag117", "0");
        set(l, "OW_PO_LINE", "flag118", "1");
        if (*item) set(l, "OW_PO_LINE", "itemNumberText", item);
        if (*qty) set(l, "OW_PO_LINE", "DetailQuantityOrdered", qty);
        if (*price) set(l, "OW_PO_LINE", "DetailUnitPrice", price);
        return l;
    }
    // The order number is left unset, because the purchase end call fills it in for both new and
    // changed orders.
    OW_PO_END po_end(const OW_PO_BEGIN &b) {
        OW_PO_END e{};
        set(e, "OW_PO_END", "computerName", "TESTHOST");
        memcpy(&e.jobNumber, &b.jobNumber, sizeof e.jobNumber);
        set(e, "OW_PO_END", "flag165", "2");
        set(e, "OW_PO_END", "flag166", "0");
        return e;
    }
    // Needs only the computer name and the job number to find the work rows to remove.
    OW_PO_CLEAR po_clear(const OW_PO_BEGIN &b) {
        OW_PO_CLEAR c{};
        set(c, "OW_PO_CLEAR", "computerName", "TESTHOST");
        memcpy(&c.jobNumber, &b.jobNumber, sizeof c.jobNumber);
        return c;
    }
    // The sales counterpart of po_begin, with its own flags and a customer in HeaderAddressNumber
    // in place of the supplier.
    OW_SO_BEGIN so_begin(const char *action) {
        OW_SO_BEGIN b{};
        set(b, "OW_SO_BEGIN", "computerName", "TESTHOST");
        set(b, "OW_SO_BEGIN", "actionCode", action);
        set(b, "OW_SO_BEGIN", "flag50", "1");
        set(b, "OW_SO_BEGIN", "flag68", "2");
        if (*action == 'A') {
            set(b, "OW_SO_BEGIN", "HeaderOrderCompany", "00001");
            set(b, "OW_SO_BEGIN", "HeaderBusinessUnit", "M30");
            set(b, "OW_SO_BEGIN", "HeaderAddressNumber", "4242");
        }
        return b;
    }
    // Takes no price: the sales line call looks the price up and writes it back into the structure
    // together with the running totals.
    OW_SO_LINE so_line(const OW_SO_BEGIN &b, const char *item, const char *qty) {
        OW_SO_LINE l{};
        memcpy(&l.jobNumber, &b.jobNumber, sizeof l.jobNumber);
        l.actionCode = b.actionCode;
        set(l, "OW_SO_LINE", "flag50", "1");
        set(l, "OW_SO_LINE", "flag51", "2");
        set(l, "OW_SO_LINE", "flag52", " ");
        set(l, "OW_SO_LINE", "computerName", "TESTHOST");
        if (*item) set(l, "OW_SO_LINE", "itemNumberText", item);
        if (*qty) set(l, "OW_SO_LINE", "DetailQuantityOrdered", qty);
        return l;
    }
    // Leaves orderNumber empty, which suits an add, where the end call answers the new number. A
    // change has to set it before the call.
    OW_SO_END so_end(const OW_SO_BEGIN &b) {
        OW_SO_END e{};
        memcpy(&e.jobNumber, &b.jobNumber, sizeof e.jobNumber);
        set(e, "OW_SO_END", "computerName", "TESTHOST");
        set(e, "OW_SO_END", "flag468", "2");
        return e;
    }
};

// Follows a new purchase order through all its steps and checks after each one where the data is:
// first only in the work table, then in F4301 and F4311, and at last gone from the work table.
TEST_F(Orders, PurchaseOrderIsWrittenOnlyAtTheEnd) {
    OW_PO_BEGIN b = po_begin("A");
    ASSERT_EQ(run("F4311FSBeginDoc", b), ER_SUCCESS) << joined(records());
    // The first job number of a fresh database, written into b by the begin call.
    EXPECT_EQ(get(b, "OW_PO_BEGIN", "jobNumber"), "1");
    // Names the items in three ways: 220 is found as LITM, HELMET as AITM and 60005 as ITM. The
    // last price is zero, which a purchase line accepts without a warning.
    const char *items[][3] = {{"220", "10", "12.5"}, {"HELMET", "2", "30"}, {"60005", "1", "0"}};
    for (auto &it : items) {
        OW_PO_LINE l = po_line(b, it[0], it[1], it[2]);
        ASSERT_EQ(run("F4311EditLine", l), ER_SUCCESS) << joined(records());
    }
    EXPECT_EQ(sql1("SELECT count(*) FROM F4301 WHERE DOCO = 4101"), "0");
    // One row from the begin call and one for each of the three lines.
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "4");
    OW_PO_END e = po_end(b);
    ASSERT_EQ(run("F4311EndDoc", e), ER_SUCCESS) << joined(records());
    EXPECT_EQ(get(e, "OW_PO_END", "orderNumber"), "4101");
    EXPECT_EQ(sql1("SELECT DCTO || KCOO || SFXO || MCU || '/' || AN8 || '/' || UPMJ FROM F4301 WHERE DOCO = 4101"),
              "OP00001000M30/4343/2024-06-01");
    EXPECT_EQ(sql("SELECT LNID, ITM, LITM, AITM, UORG, PRRC, AEXP, NXTR, LTTR, MCU, AN8 FROM F4311 WHERE DOCO = 4101 "
                  "ORDER BY LNID"),
              (std::vector<std::string>{"1000|60003|220|BIKE-RED|10|125000|12500|400|220|M30|4343",
                                        "2000|60004|1001|HELMET|2|300000|6000|400|220|M30|4343",
                                        "3000|60005|1002|TIRE-700|1|0|0|400|220|M30|4343"}));
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "4") << "the end call leaves the work rows";
    // Removing the work rows is a step of its own for purchase orders; the end call does not do
    // it.
    OW_PO_CLEAR c = po_clear(b);
    EXPECT_EQ(run("F4311ClearWorkFiles", c), ER_SUCCESS);
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "0");
    std::string t = trace_text();
    EXPECT_NE(t.find("jdeCallObject F4311FSBeginDoc action=A job=1 -> 0"), std::string::npos) << t;
}

// Refused begin calls must name the column at fault and leave no trace in the database, not even a
// used job number.
TEST_F(Orders, PurchaseOrderValidation) {
    struct Case { const char *member, *value, *record; } cases[] = {
        {"HeaderOrderCompany", "00009", "KCOO:2:Order company 00009 is not valid"},
        {"HeaderBranchPlant", "M99", "MCU:2:Branch plant M99 is not valid"},
        {"HeaderSupplierNumber", "4242", "AN8:2:Address number 4242 is not of search type V"},
        {"flag66", "0", "PARM:2:Invalid parameter flag66"},
        {"actionCode", "X", "PARM:2:Invalid parameter actionCode"},
        {"computerName", "   ", "PARM:2:Invalid parameter computerName"},
    };
    // Each case starts from a header that would pass and spoils one member, so exactly one record
    // is expected. Three blanks as the computer name count as missing.
    for (auto &c : cases) {
        OW_PO_BEGIN b = po_begin("A");
        set(b, "OW_PO_BEGIN", c.member, c.value);
        EXPECT_EQ(run("F4311FSBeginDoc", b), ER_ERROR) << c.member;
        EXPECT_EQ(records(), std::vector<std::string>{c.record});
    }
    // A change is checked against the existing orders, so an unknown number is refused at the
    // beginning and not only at the end.
    OW_PO_BEGIN b = po_begin("C");
    set(b, "OW_PO_BEGIN", "HeaderOrderNumber", "4999");
    EXPECT_EQ(run("F4311FSBeginDoc", b), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"DOCO:2:Order 4999 does not exist"});
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "0");
    // Still 1 after seven refused calls: the job number is taken only once validation has passed.
    EXPECT_EQ(sql1("SELECT NEXT FROM OWS_NEXTNUM WHERE KIND = 'JOB'"), "1") << "a failed call writes nothing";
}

// The document is begun once and stays open while the bad lines are tried against it.
TEST_F(Orders, PurchaseOrderLineValidation) {
    OW_PO_BEGIN b = po_begin("A");
    ASSERT_EQ(run("F4311FSBeginDoc", b), ER_SUCCESS);
    // The last case has five decimals. Prices are stored times 10000, so 1.00001 would become
    // 10000.1, which does not fit a whole number; it is refused and not rounded.
    struct Case { const char *item, *qty, *price, *record; } cases[] = {
        {"", "1", "1", "ITM:2:Item number is required"},
        {"NOSUCH", "1", "1", "ITM:2:Item NOSUCH is not in the item master"},
        {"220", "0", "1", "UORG:2:Quantity ordered must be above zero"},
        {"220", "1", "-1", "PRRC:2:Unit price cannot be negative"},
        {"220", "1", "1.00001", "PRRC:2:Invalid parameter DetailUnitPrice"},
    };
    for (auto &c : cases) {
        OW_PO_LINE l = po_line(b, c.item, c.qty, c.price);
        EXPECT_EQ(run("F4311EditLine", l), ER_ERROR) << c.record;
        EXPECT_EQ(records(), std::vector<std::string>{c.record});
    }
    // The line itself is valid here; only the job number is wrong, since job 1 is the only one
    // begun.
    OW_PO_LINE l = po_line(b, "220", "1", "1");
    set(l, "OW_PO_LINE", "jobNumber", "77");
    EXPECT_EQ(run("F4311EditLine", l), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"PARM:2:Invalid parameter jobNumber"});
    // Counts kind L alone, because the row of the successful begin call is still there.
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK WHERE KIND = 'L'"), "0");
}

// Mixes a changed line, a refused line and an added line in one document. The refused line must
// not spoil the document, so the end call still writes the other two.
TEST_F(Orders, PurchaseOrderChangeAndAddLine) {
    OW_PO_BEGIN b = po_begin("C");
    set(b, "OW_PO_BEGIN", "HeaderOrderNumber", "4001");
    set(b, "OW_PO_BEGIN", "HeaderOrderType", "OP");
    set(b, "OW_PO_BEGIN", "HeaderOrderCompany", "00001");
    set(b, "OW_PO_BEGIN", "HeaderDescription", "Changed");
    ASSERT_EQ(run("F4311FSBeginDoc", b), ER_SUCCESS) << joined(records());
    OW_PO_LINE change = po_line(b, "", "7", "");
    set(change, "OW_PO_LINE", "DetailLineNumber", "1");
    ASSERT_EQ(run("F4311EditLine", change), ER_SUCCESS) << joined(records());
    OW_PO_LINE missing = po_line(b, "", "1", "");
    set(missing, "OW_PO_LINE", "DetailLineNumber", "9");
    EXPECT_EQ(run("F4311EditLine", missing), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"LNID:2:Line 9000 of order 4001 does not exist"});
    OW_PO_LINE added = po_line(b, "1002", "4", "2");
    set(added, "OW_PO_LINE", "DetailAddNewLineToExistingOrder", "1");
    set(added, "OW_PO_LINE", "DetailLineNumber", "9");
    ASSERT_EQ(run("F4311EditLine", added), ER_SUCCESS) << joined(records());
    OW_PO_END e = po_end(b);
    ASSERT_EQ(run("F4311EndDoc", e), ER_SUCCESS) << joined(records());
    EXPECT_EQ(get(e, "OW_PO_END", "orderNumber"), "4001");
    // The branch was not sent and keeps its value M30, while the description and the update date
    // are new.
    EXPECT_EQ(sql1("SELECT DESC || '/' || MCU || '/' || UPMJ FROM F4301 WHERE DOCO = 4001"), "Changed/M30/2024-06-01");
    EXPECT_EQ(sql("SELECT LNID || ':' || UORG || ':' || PRRC || ':' || LITM FROM F4311 WHERE DOCO = 4001 ORDER BY LNID"),
              (std::vector<std::string>{"1000:7:125000:220", "2000:5:300000:1001", "3000:1:500000:",
                                        "9000:4:20000:1002"}));
}

// With action D and no lines sent, the end call removes the header and all lines of that order.
TEST_F(Orders, PurchaseOrderDeleteWholeOrder) {
    OW_PO_BEGIN b = po_begin("D");
    set(b, "OW_PO_BEGIN", "HeaderOrderNumber", "4002");
    ASSERT_EQ(run("F4311FSBeginDoc", b), ER_SUCCESS) << joined(records());
    OW_PO_END e = po_end(b);
    ASSERT_EQ(run("F4311EndDoc", e), ER_SUCCESS) << joined(records());
    EXPECT_EQ(sql1("SELECT count(*) FROM F4301 WHERE DOCO = 4002"), "0");
    EXPECT_EQ(sql1("SELECT count(*) FROM F4311 WHERE DOCO = 4002"), "0");
    // Guards against a delete that reaches beyond its own order.
    EXPECT_EQ(sql1("SELECT count(*) FROM F4311 WHERE DOCO = 4001"), "3");
    // Built from the same document but pointed at a job that was never begun, which the end call
    // has to refuse.
    OW_PO_END again = po_end(b);
    set(again, "OW_PO_END", "jobNumber", "55");
    EXPECT_EQ(run("F4311EndDoc", again), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"PARM:2:No document was begun for job 55"});
}

// Checks that prices come from the system, that totals grow from line to line within one job, and
// that a warning does not keep a line out of the order.
TEST_F(Orders, SalesOrderPricesTotalsAndEnd) {
    OW_SO_BEGIN b = so_begin("A");
    ASSERT_EQ(run("F4211FSBeginDoc", b), ER_SUCCESS) << joined(records());
    OW_SO_LINE l1 = so_line(b, "220", "2");
    ASSERT_EQ(run("F4211FSEditLine", l1), ER_SUCCESS) << joined(records());
    // Prices are answered with four decimals and totals with two: 2 x 120 = 240.00.
    EXPECT_EQ(get(l1, "OW_SO_LINE", "DetailUnitPrice"), "120.0000");
    EXPECT_EQ(get(l1, "OW_SO_LINE", "DetailWKOrderTotal"), "240.00");
    OW_SO_LINE l2 = so_line(b, "1001", "1");
    ASSERT_EQ(run("F4211FSEditLine", l2), ER_SUCCESS);
    // The total runs over the whole job and not just this line: 240.00 + 1 x 120.00 = 360.00.
    EXPECT_EQ(get(l2, "OW_SO_LINE", "DetailWKOrderTotal"), "360.00");
    EXPECT_EQ(get(l2, "OW_SO_LINE", "DetailWKTotalCost"), "240.00");
    // Nothing supplies a price for item 1009. The call answers a warning with a level 1 record,
    // and the line is still taken as number 3.
    OW_SO_LINE noPrice = so_line(b, "1009", "1");
    EXPECT_EQ(run("F4211FSEditLine", noPrice), ER_WARNING);
    EXPECT_EQ(records(), std::vector<std::string>{"UPRC:1:Unit price is zero"});
    OW_SO_END e = so_end(b);
    ASSERT_EQ(run("F4211FSEndDoc", e), ER_SUCCESS) << joined(records());
    EXPECT_EQ(get(e, "OW_SO_END", "orderNumber"), "5101");
    EXPECT_EQ(sql1("SELECT AN8 || DCTO || MCU FROM F4201 WHERE DOCO = 5101"), "4242SOM30");
    // 120.0000 is stored as 1200000 and 240.00 as 24000. The third row shows the line that drew
    // the warning, with zero price and amount.
    EXPECT_EQ(sql("SELECT LNID || ':' || LITM || ':' || UPRC || ':' || AEXP || ':' || NXTR || LTTR FROM F4211 "
                  "WHERE DOCO = 5101 ORDER BY LNID"),
              (std::vector<std::string>{"1000:220:1200000:24000:540520", "2000:1001:1200000:12000:540520",
                                        "3000:1009:0:0:540520"}));
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "0") << "the sales end removes its work rows";
}

// The end call of a change is given the order number in its own structure, besides the job number
// that ties it to the begin call.
TEST_F(Orders, SalesOrderChangeTakesTheNumberFromTheEnd) {
    OW_SO_BEGIN b = so_begin("C");
    set(b, "OW_SO_BEGIN", "HeaderOrderNumber", "5001");
    ASSERT_EQ(run("F4211FSBeginDoc", b), ER_SUCCESS) << joined(records());
    OW_SO_LINE l = so_line(b, "", "9");
    set(l, "OW_SO_LINE", "DetailLineNumber", "2");
    ASSERT_EQ(run("F4211FSEditLine", l), ER_SUCCESS) << joined(records());
    OW_SO_END e = so_end(b);
    set(e, "OW_SO_END", "orderNumber", "5001");
    ASSERT_EQ(run("F4211FSEndDoc", e), ER_SUCCESS) << joined(records());
    EXPECT_EQ(sql("SELECT LNID || ':' || UORG || ':' || UPMJ FROM F4211 WHERE DOCO = 5001 ORDER BY LNID"),
              (std::vector<std::string>{"1000:2:2024-02-20", "2000:9:2024-06-01"}));
}

// Gives up an order by clearing in place of ending. The clear call must remove the header row and
// the line row from the work table and write nothing to F4201.
TEST_F(Orders, SalesWorkRowsClearedOnDiscard) {
    OW_SO_BEGIN b = so_begin("A");
    ASSERT_EQ(run("F4211FSBeginDoc", b), ER_SUCCESS) << joined(records());
    OW_SO_LINE l = so_line(b, "220", "1");
    ASSERT_EQ(run("F4211FSEditLine", l), ER_SUCCESS) << joined(records());
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "2");
    OW_SO_CLEAR c{};
    memcpy(&c.jobNumber, &b.jobNumber, sizeof c.jobNumber);
    set(c, "OW_SO_CLEAR", "computerName", "TESTHOST");
    EXPECT_EQ(run("F4211ClearWorkFile", c), ER_SUCCESS);
    EXPECT_EQ(sql1("SELECT count(*) FROM OWS_WORK"), "0");
    // The two orders a fresh database starts with.
    EXPECT_EQ(sql1("SELECT count(*) FROM F4201"), "2") << "nothing was ordered";
}

using AddressBook = owtest::Bsfn;

// Sets the action and three flags and leaves all other members zero-filled, so each test states
// just the data it is about.
OW_AB_MBF ab(const char *action) {
    OW_AB_MBF a{};
    set(a, "OW_AB_MBF", "actionCode", action);
    for (const char *f : {"flag1", "flag2", "flag3"}) set(a, "OW_AB_MBF", f, "1");
    return a;
}

TEST_F(AddressBook, AddTakesNumbersAndWritesBothTables) {
    // A new structure for each round leaves AddressBookNumber unset, which makes the function take
    // the next free number: 7001, then 7002.
    for (const char *name : {"First New", "Second New"}) {
        OW_AB_MBF a = ab("A");
        set(a, "OW_AB_MBF", "AlphaName", name);
        set(a, "OW_AB_MBF", "SearchType", "V");
        set(a, "OW_AB_MBF", "City", "Lisbon");
        set(a, "OW_AB_MBF", "FourthAddressNumber", "44");
        ASSERT_EQ(run("AddressBookMasterMBF", a), ER_SUCCESS) << joined(records());
    }
    EXPECT_EQ(sql("SELECT AN8 || ':' || ALPH || ':' || AT1 || ':' || AN84 || ':' || UPMJ FROM F0101 WHERE AN8 >= 7001"),
              (std::vector<std::string>{"7001:First New:V:44:2024-06-01", "7002:Second New:V:44:2024-06-01"}));
    // The city is kept in F0116 under the same number, so this shows that one call filled both
    // tables.
    EXPECT_EQ(sql1("SELECT group_concat(AN8 || CTY1) FROM F0116 WHERE AN8 >= 7001"), "7001Lisbon,7002Lisbon");
}

// Covers refusals for each action. A delete is checked against purchase orders (4343 on 4001) and
// sales orders (4242 on 5001) alike.
TEST_F(AddressBook, Validation) {
    struct Case { const char *action, *number, *alpha, *type, *record; } cases[] = {
        {"A", "", "", "V", "ALPH:2:Alpha name is required"},
        {"A", "", "X", "Z", "AT1:2:Search type Z is not valid"},
        {"A", "4343", "X", "V", "AN8:2:Address number 4343 already exists"},
        {"C", "9999", "X", "V", "AN8:2:Address number 9999 does not exist"},
        {"D", "4343", "", "", "AN8:2:Address number 4343 is used by order 4001"},
        {"D", "4242", "", "", "AN8:2:Address number 4242 is used by order 5001"},
    };
    // Empty texts are not set, so the first case really has no name, and the deletes send nothing
    // but a number.
    for (auto &c : cases) {
        OW_AB_MBF a = ab(c.action);
        if (*c.number) set(a, "OW_AB_MBF", "AddressBookNumber", c.number);
        if (*c.alpha) set(a, "OW_AB_MBF", "AlphaName", c.alpha);
        if (*c.type) set(a, "OW_AB_MBF", "SearchType", c.type);
        EXPECT_EQ(run("AddressBookMasterMBF", a), ER_ERROR) << c.record;
        EXPECT_EQ(records(), std::vector<std::string>{c.record});
    }
    // Unchanged from the start: none of the refused calls added or removed an address.
    EXPECT_EQ(sql1("SELECT count(*) FROM F0101"), "6");
}

TEST_F(AddressBook, ChangeAndDelete) {
    OW_AB_MBF c = ab("C");
    set(c, "OW_AB_MBF", "AddressBookNumber", "4344");
    set(c, "OW_AB_MBF", "AlphaName", "Globex Renamed");
    ASSERT_EQ(run("AddressBookMasterMBF", c), ER_SUCCESS) << joined(records());
    // The search type was not sent, yet it is still V: a change leaves alone what arrives empty.
    EXPECT_EQ(sql1("SELECT ALPH || ':' || AT1 FROM F0101 WHERE AN8 = 4344"), "Globex Renamed:V");
    // Address 6001 can go because no order uses it; its row in F0116 must go with it.
    OW_AB_MBF d = ab("D");
    set(d, "OW_AB_MBF", "AddressBookNumber", "6001");
    ASSERT_EQ(run("AddressBookMasterMBF", d), ER_SUCCESS) << joined(records());
    EXPECT_EQ(sql1("SELECT count(*) FROM F0101 WHERE AN8 = 6001"), "0");
    EXPECT_EQ(sql1("SELECT count(*) FROM F0116 WHERE AN8 = 6001"), "0");
    EXPECT_EQ(get(d, "OW_AB_MBF", "AddressBookNumber"), "6001");
}

using OrderAddress = owtest::Bsfn;

// An empty order number or address type is left unset, so the validation cases can leave out one
// key at a time. Type and company are always filled in.
OW_ORDER_ADDRESS oa(const char *doco, const char *type, const char *anty) {
    OW_ORDER_ADDRESS a{};
    if (*doco) set(a, "OW_ORDER_ADDRESS", "DocumentNumber", doco);
    set(a, "OW_ORDER_ADDRESS", "DocumentType", type);
    set(a, "OW_ORDER_ADDRESS", "DocumentCompany", "00001");
    if (*anty) set(a, "OW_ORDER_ADDRESS", "AddressNumberType", anty);
    return a;
}

// One function both updates and inserts, depending on whether the order already has an address of
// the given type.
TEST_F(OrderAddress, InsertUpdateDelete) {
    OW_ORDER_ADDRESS up = oa("5001", "SO", "1");
    set(up, "OW_ORDER_ADDRESS", "MailingName", "New Billing");
    ASSERT_EQ(run("UpdateOrderAddress", up), ER_SUCCESS) << joined(records());
    OW_ORDER_ADDRESS ins = oa("4001", "OP", "3");
    set(ins, "OW_ORDER_ADDRESS", "City", "Porto");
    set(ins, "OW_ORDER_ADDRESS", "Country", "PT");
    ASSERT_EQ(run("UpdateOrderAddress", ins), ER_SUCCESS) << joined(records());
    OW_ORDER_ADDRESS del = oa("5001", "SO", "2");
    ASSERT_EQ(run("DeleteOrderAddress", del), ER_SUCCESS) << joined(records());
    // The first column joins order number and type, so 40013 is order 4001, type 3. The updated
    // row keeps the city and country that were not sent, the inserted row has an empty name, and
    // type 2 of order 5001 is gone.
    EXPECT_EQ(sql("SELECT DOCO || ANTY || ':' || MLNM || ':' || CTY1 || ':' || CTR FROM F4006 ORDER BY DOCO, ANTY"),
              (std::vector<std::string>{"40013::Porto:PT", "50011:New Billing:Capital City:US"}));
}

TEST_F(OrderAddress, Validation) {
    // The third case shows that the document type is part of the key: 5001 exists as SO but not as
    // OP.
    struct Case { const char *fn, *doco, *type, *anty, *record; } cases[] = {
        {"UpdateOrderAddress", "5001", "SO", "", "ANTY:2:Invalid parameter AddressNumberType"},
        {"UpdateOrderAddress", "", "SO", "1", "DOCO:2:Invalid parameter DocumentNumber"},
        {"UpdateOrderAddress", "5001", "OP", "1", "DOCO:2:Order 5001 OP 00001 does not exist"},
        {"DeleteOrderAddress", "5002", "SO", "1", "ANTY:2:Order address 1 does not exist"},
    };
    for (auto &c : cases) {
        OW_ORDER_ADDRESS a = oa(c.doco, c.type, c.anty);
        EXPECT_EQ(jdeCallObject(c.fn, nullptr, call, benv, &a, nullptr, 0, nullptr, nullptr, 0), ER_ERROR);
        EXPECT_EQ(records(), std::vector<std::string>{c.record});
    }
    EXPECT_EQ(sql1("SELECT count(*) FROM F4006"), "2");
}

using ItemCheck = owtest::Bsfn;

// The kind decides which number the text is compared with: 1 the short number, 2 the second and 3
// the third. So 220 is found under kind 2 but not under kind 1.
TEST_F(ItemCheck, FindsTheItemByKindAndBranch) {
    // out holds the three item numbers joined by bars when rc is success, and otherwise the
    // expected error record.
    struct Case { const char *item, *kind, *branch; int rc; const char *out; } cases[] = {
        {"220", "2", "M30", ER_SUCCESS, "60003|220|BIKE-RED"},
        {"60004", "1", "", ER_SUCCESS, "60004|1001|HELMET"},
        {"TIRE-700", "3", "M30", ER_SUCCESS, "60005|1002|TIRE-700"},
        {"1009", "2", "M30", ER_ERROR, "MCU:2:Item 1009 is not stocked at branch M30"},
        {"220", "1", "", ER_ERROR, "ITM:2:Item 220 is not in the item master"},
        {"220", "4", "", ER_ERROR, "PARM:2:Invalid parameter itemKind"},
    };
    for (auto &c : cases) {
        OW_ITEM_CHECK k{};
        set(k, "OW_ITEM_CHECK", "itemNumber", c.item);
        set(k, "OW_ITEM_CHECK", "itemKind", c.kind);
        // Without a branch the stock check is skipped; with one, an item that is in the master can
        // still be refused, as 1009 is at M30.
        if (*c.branch) set(k, "OW_ITEM_CHECK", "branchPlant", c.branch);
        EXPECT_EQ(run("VerifyAndGetItemMaster", k), c.rc) << c.item;
        if (c.rc == ER_SUCCESS)
            EXPECT_EQ(get(k, "OW_ITEM_CHECK", "shortItemNumber") + "|" + get(k, "OW_ITEM_CHECK", "secondItemNumber") +
                          "|" + get(k, "OW_ITEM_CHECK", "thirdItemNumber"),
                      c.out);
        else
            EXPECT_EQ(records(), std::vector<std::string>{c.out});
    }
}

using Wiring = owtest::Bsfn;

// Breaks one part of the call at a time and puts it right again before the next, so each refusal
// has a single cause.
TEST_F(Wiring, BadCallsAnswerErrorWithAReason) {
    OW_ITEM_CHECK k{};
    EXPECT_EQ(run("NoSuchFunction", k), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"PARM:2:Business function NoSuchFunction does not exist."});
    // The options are there but carry a version other than 1, which is treated the same as having
    // none.
    options->nVersion = 2;
    EXPECT_EQ(run("VerifyAndGetItemMaster", k), ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"PARM:2:The call options are missing."});
    options->nVersion = 1;
    EXPECT_EQ(jdeCallObject("VerifyAndGetItemMaster", nullptr, call, benv, &k, nullptr, 1, nullptr, nullptr, 0),
              ER_ERROR);
    EXPECT_EQ(records(), std::vector<std::string>{"PARM:2:Reserved arguments must be zero."});
    EXPECT_EQ(jdeCallObject("VerifyAndGetItemMaster", nullptr, call, benv, nullptr, nullptr, 0, nullptr, nullptr, 0),
              ER_ERROR);
    JDE_ERRLIST *other = jdeErrorInitializeEx();
    benv->lpErrList = other;
    EXPECT_EQ(run("VerifyAndGetItemMaster", k), ER_ERROR) << "blocks on different lists";
    // Must be put back before other is freed, or the block would be left pointing to a freed list.
    benv->lpErrList = list;
    jdeErrorTerminateEx(other);
    // Starting at -1 shows that the call really fills in both counts; its own answer is the total
    // number of records.
    int32_t errors = -1, warnings = -1;
    EXPECT_EQ(jdeErrorGetCountEx(call, &errors, &warnings, benv), 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(warnings, 0);
    // The environment, the user, the two blocks and the fixture's list; other is no longer
    // counted.
    EXPECT_EQ(OWSI_LiveObjects(), 5);
    jdeErrorTerminateEx(other);  // freed already: does nothing
    EXPECT_EQ(OWSI_LiveObjects(), 5);
}

// Uses a second pair of blocks so that freeing them does not disturb the pair that TearDown frees.
TEST_F(Wiring, BlocksAreFreedOnceAndNeverTouchTheListOrOptions) {
    JDE_BFCALL *c2 = nullptr;
    JDE_BFENV *e2 = nullptr;
    ASSERT_EQ(jdeCreateBusinessFunctionParms(user, &c2, &e2), 1);
    EXPECT_EQ(c2->bOwnsOptions, 1);
    EXPECT_EQ(c2->hUser, user);
    // Lends the fixture's list to the second pair. Were it freed along with the blocks, the count
    // below would be 4.
    c2->lpErrList = list;
    jdeFreeBusinessFunctionParms(c2, e2);
    jdeFreeBusinessFunctionParms(c2, e2);
    EXPECT_EQ(OWSI_LiveObjects(), 5) << "env, user, two blocks, list";
    OW_ITEM_CHECK k{};
    // Freed blocks are recognized, and the call is refused.
    EXPECT_EQ(jdeCallObject("VerifyAndGetItemMaster", nullptr, c2, e2, &k, nullptr, 0, nullptr, nullptr, 0), ER_ERROR);
    // Both pointers still hold the freed blocks here, so the null checks show that a failed create
    // clears them.
    EXPECT_EQ(jdeCreateBusinessFunctionParms(nullptr, &c2, &e2), 0);
    EXPECT_EQ(c2, nullptr);
    EXPECT_EQ(e2, nullptr);
}

}  // namespace
