// Declared column types (see column_type.h).
#include "column_type.h"

#include <cctype>

#include "gwapi.h"

namespace nsqlite {
namespace {

// Declared types compare without regard to ASCII case, as SQLite does.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool has(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

// "(p,s)" or "(p)" after the type name.
void read_precision(const std::string &text, ColumnType *out) {
    // The caller's precision and scale stay 0 and 0 unless the whole group reads well:
    // "DECIMAL(10,2)" gives 10 and 2, "DECIMAL(10)" gives 10 and 0.
    const auto open = text.find('(');
    if (open == std::string::npos) return;
    int values[2] = {0, 0};
    int which = 0;
    bool any = false;
    for (std::size_t i = open + 1; i < text.size() && text[i] != ')'; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Digits stop being added once the value reaches 1000, so a long run cannot overflow;
            // the range check below refuses it.
            if (values[which] < 1000) values[which] = values[which] * 10 + (c - '0');
            any = true;
        } else if (c == ',' && which == 0) {
            which = 1;
        } else if (c != ' ') {
            // A sign, a letter or a second comma discards the group, numbers already read
            // included.
            return;
        }
    }
    if (!any || values[0] < 1 || values[0] > 88 || values[1] > values[0]) return;
    out->precision = values[0];
    out->scale = values[1];
}

}  // namespace

Affinity affinity_of(std::string_view declared) {
    const std::string t = upper(declared);
    // The tests are substring matches and their order decides: "POINT" contains INT and is
    // therefore Integer, whatever else the name holds.
    if (has(t, "INT")) return Affinity::Integer;
    if (has(t, "CHAR") || has(t, "CLOB") || has(t, "TEXT")) return Affinity::Text;
    if (has(t, "BLOB") || t.find_first_not_of(' ') == std::string::npos) return Affinity::Blob;
    if (has(t, "REAL") || has(t, "FLOA") || has(t, "DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

ColumnType column_type_of(std::string_view declared) {
    const std::string t = upper(declared);
    ColumnType out;
    switch (affinity_of(declared)) {
    case Affinity::Integer:
        if (has(t, "BIGINT") || has(t, "INT8")) {
            out.type = GWTYPE_NUMERIC;  // 64 bits do not fit an Int
            // The largest 64-bit integer, 9223372036854775807, has 19 digits.
            out.precision = 19;
        } else {
            out.type = GWTYPE_INT;
        }
        return out;
    case Affinity::Text: out.type = GWTYPE_TEXT; return out;
    case Affinity::Blob: out.type = GWTYPE_BINARY; return out;
    case Affinity::Real: out.type = GWTYPE_FLOAT; return out;
    case Affinity::Numeric: break;
    }
    // Only names of numeric affinity get here, which SQLite does not tell apart; the connector
    // does so by its own substrings, and the first hit wins.
    if (has(t, "CURRENCY") || has(t, "MONEY")) {
        out.type = GWTYPE_CURRENCY;
    } else if (has(t, "DEC") || has(t, "NUM")) {
        out.type = GWTYPE_NUMERIC;
        read_precision(t, &out);
    } else if (has(t, "DATE") || has(t, "TIME")) {
        out.type = GWTYPE_DATETIME;
    } else if (has(t, "BOOL")) {
        out.type = GWTYPE_INT;
    } else {
        // An unknown name such as "STRING" has numeric affinity in SQLite but is read as text
        // here.
        out.type = GWTYPE_TEXT;
    }
    return out;
}

// Each declaration written here maps back to the same runtime type in column_type_of, so a created
// table reads back with the types it was made from. Keep the two in step when either changes.
std::string declaration_for(int type, int precision, int scale, uint32_t maxLength) {
    switch (type) {
    case GWTYPE_INT: return "INTEGER";
    case GWTYPE_FLOAT: return "REAL";
    case GWTYPE_CURRENCY: return "CURRENCY";
    case GWTYPE_NUMERIC:
        // A pair such as precision 5 with scale 7 falls through to a plain DECIMAL, which reads
        // back as 0 and 0.
        if (precision >= 1 && precision <= 88 && scale >= 0 && scale <= precision)
            return "DECIMAL(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
        return "DECIMAL";
    case GWTYPE_DATETIME: return "DATETIME";
    case GWTYPE_TEXT: return maxLength ? "VARCHAR(" + std::to_string(maxLength) + ")" : "TEXT";
    case GWTYPE_BINARY: return "BLOB";
    default: return std::string();
    }
}

}  // namespace nsqlite
