// Declared column types: SQLite's affinity of a declared type, the
// runtime type a column of that declaration maps to, and the declaration
// the connector writes for a runtime field when it creates a table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nsqlite {

// SQLite's column affinity, decided from the declared type by SQLite's
// own rules (INT, then CHAR/CLOB/TEXT, then BLOB or nothing, then
// REAL/FLOA/DOUB, else NUMERIC).
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinity_of(std::string_view declared);

// The runtime type (GWTYPE_*) of a declared type, with the precision and
// scale of a DECIMAL(p,s) or NUMERIC(p,s) declaration (0 and 0 when none
// is given):
//   ...INT... (BIGINT, INT8: numeric 19,0)  Int        CURRENCY, MONEY  Currency
//   DATE, TIME, DATETIME, TIMESTAMP          Datetime   DEC..., NUM...   Numeric
//   CHAR, CLOB, TEXT                         Text       REAL, FLOA, DOUB Float
//   BLOB or no declared type                 Binary     BOOL...          Int
// and Text for any other name.
struct ColumnType {
    int type = 0;
    int precision = 0;
    int scale = 0;
};
ColumnType column_type_of(std::string_view declared);

// The declaration written for a field of a runtime type by GWXCreate.
// Numeric fields take their precision and scale when both are usable;
// text fields with a maximum length become VARCHAR(n).  Empty for types
// that no column can hold (fieldlists, connections).
std::string declaration_for(int type, int precision, int scale, uint32_t maxLength);

}  // namespace nsqlite
