// Sales order business functions (F4211*): documents over F4201 and F4211.
// Lines take their prices from the item branch and carry running totals.
#include "bsfn_order.h"

namespace ow {

namespace {

const OrderModule &so() {
    static const OrderModule m{
        "OW_SO_BEGIN", "OW_SO_LINE", "OW_SO_END", "F4201", "F4211", {"DOCO", "DCTO", "KCOO"},
        "SO", nullptr, 'C', "MCU", "SO", "540", "520", "UPRC",
        {{"flag50", '1'}, {"flag68", '2'}},
        {{"flag50", '1'}, {"flag51", '2'}, {"flag52", ' '}},
        {{"flag468", '2'}},
        nullptr, "orderNumber", true, true};
    return m;
}

}  // namespace

int F4211FSBeginDoc(BsfnCall &call, uint8_t *p) { return begin_doc(so(), call, p); }
int F4211FSEditLine(BsfnCall &call, uint8_t *p) { return edit_line(so(), call, p); }
int F4211FSEndDoc(BsfnCall &call, uint8_t *p) { return end_doc(so(), call, p); }
int F4211ClearWorkFile(BsfnCall &call, uint8_t *p) { return clear_work(call, "OW_SO_CLEAR", p); }

}  // namespace ow
