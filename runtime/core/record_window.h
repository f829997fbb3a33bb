// The record windows of the data operations: a 1-based record index into a
// fieldlist and a count of records from there on, which must fit inside
// the fieldlist's record count.  Indexes and counts are taken as unsigned
// 32-bit numbers, so a negative count of a write is always too large.
#pragma once

#include "gwapi.h"

namespace gw {

// The outcome of an operation's argument checks: a status to answer
// without calling the connector, or go on; `call` false with status 0
// means there is nothing to do and the operation answers 0 at once.
struct ArgumentCheck {
    GWSTATUS status = 0;
    bool call = true;
};

// Select and Call: a key or parameter list given with an index other than
// 1 must name one of its records (12312 otherwise).
ArgumentCheck check_start_record(GWFIELDLIST list, GWINT index);

// Fetch: a negative count reads backward, so its size is what must fit.
// No list, or index 1 with count 1, is left to the connector.
ArgumentCheck check_fetch_window(GWFIELDLIST list, GWINT index, GWINT count);

// Insert and Update: the list is required (12307) unless the window is the
// single first record.
ArgumentCheck check_write_window(GWFIELDLIST list, GWINT index, GWINT count);

// Remove: without a list the connector decides what goes.
ArgumentCheck check_remove_window(GWFIELDLIST list, GWINT index, GWINT count);

}  // namespace gw
