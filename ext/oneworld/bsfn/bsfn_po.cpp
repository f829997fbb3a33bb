// Purchase order business functions (F4311*): documents over F4301 and F4311.
#include "bsfn_order.h"

namespace ow {

namespace {

const OrderModule &po() {
    // The initializer is positional, so its values must keep the field order of OrderModule; two
    // swapped strings would still compile.
    static const OrderModule m{
        "OW_PO_BEGIN", "OW_PO_LINE", "OW_PO_END", "F4301", "F4311", {"DOCO", "DCTO", "KCOO", "SFXO"},
        "OP", "000", 'V', "MCU", "OP", "400", "220", "PRRC",
        {{"flag66", '1'}, {"flag67", '2'}},
        {{"flag116", '2'}, {"flag117", '0'}, {"flag118", '1'}},
        {{"flag165", '2'}, {"flag166", '0'}},
        "DetailAddNewLineToExistingOrder", nullptr, false, false};
    return m;
}

}  // namespace

int F4311FSBeginDoc(BsfnCall &call, uint8_t *p) { return begin_doc(po(), call, p); }
int F4311EditLine(BsfnCall &call, uint8_t *p) { return edit_line(po(), call, p); }
int F4311EndDoc(BsfnCall &call, uint8_t *p) { return end_doc(po(), call, p); }
// Takes the structure name instead of the module. The last false in po() keeps work rows after a
// successful end, so they stay until this runs.
int F4311ClearWorkFiles(BsfnCall &call, uint8_t *p) { return clear_work(call, "OW_PO_CLEAR", p); }

}  // namespace ow
