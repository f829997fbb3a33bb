// Binding the conversion module a table names to the session (or the
// translation slot) that holds the table.
#pragma once

#include <string>

#include "session.h"
#include "table_image.h"

namespace xs {

// Binds the module of `body` (a table of `tableClass`), if it names one:
// a built-in module by number, or an external library described by the
// type 4 record of the table's record chain and found in the search
// directories.  `slot` is the translation slot for a class 1 table, null
// for the session's other tables.  Status 1 for a module on a class that
// cannot carry one, 1548 for a chain without a module record, 1554 when
// the module or its library cannot be had, or what the module's
// initialisation answers.
Status bind_module(xsTXTStrSession *session, const TableImage &image, const uint8_t *body, unsigned tableClass,
                   xsTXTXlateSlot *slot);

// Calls the clean-up routines of every module bound in the record.
void cleanup_modules(xsTXTStrSession *session, Binding &binding, xsTXTXlateSlot *slot);

// The name an exported routine is looked up by when a module record gives
// an ordinal base: Linux libraries have no ordinals, so ordinal n is the
// export "xsTXTOrdinal<n>".
std::string ordinal_symbol(uint32_t ordinal);

}  // namespace xs
