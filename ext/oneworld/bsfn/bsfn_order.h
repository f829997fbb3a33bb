// The order document engine shared by purchase orders and sales orders:
// begin (header work row), edit line (line work rows), end (one transaction
// writing header and lines) and clearing the work rows.
#ifndef OW_BSFN_ORDER_H
#define OW_BSFN_ORDER_H

#include "bsfn_common.h"

namespace ow {

struct OrderModule {
    const char *beginStruct, *lineStruct, *endStruct;
    const char *headerTable, *lineTable;
    std::vector<std::string> headerKey;       // order key aliases, without LNID
    const char *orderType;                    // DCTO default
    const char *suffix;                       // SFXO default, or null when the order has no suffix
    char partyType;                           // AT1 of the order's address number
    const char *branchAlias;                  // header branch column
    const char *numberKind;                   // OWS_NEXTNUM kind of new orders
    const char *nextStatus, *lastStatus;      // NXTR and LTTR of new lines
    const char *priceAlias;                   // unit price column
    std::vector<Flag> beginFlags, lineFlags, endFlags;
    const char *addNewLineMember;             // line member that lets a change add a line, or null
    const char *endOrderNumberIn;             // end member read as the order number on change, or null
    bool branchPrices;                        // unit price and cost from F4102 when not given, totals out
    bool deleteWorkOnEnd;                     // the end call removes its work rows on success
};

int begin_doc(const OrderModule &m, BsfnCall &call, uint8_t *p);
int edit_line(const OrderModule &m, BsfnCall &call, uint8_t *p);
int end_doc(const OrderModule &m, BsfnCall &call, uint8_t *p);
// Deletes the work rows of the structure's computer name and job number.
int clear_work(BsfnCall &call, const char *structName, uint8_t *p);

}  // namespace ow

#endif
