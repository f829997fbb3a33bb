// Selection criteria: reading a caller's terms by the column's type, and
// turning them into a WHERE clause in which every value is a bound parameter.
// Only column names found in the metadata are ever quoted into the SQL.
#include <cstring>

#include "krnl_internal.h"
#include "mn_text.h"

namespace ow {

namespace {

// Also serves as the validity check for comparison codes, with null meaning unknown. "BEGINS" is
// trace wording and not an SQL operator; build_where writes that comparison itself.
const char *op_text(int cmp) {
    switch (cmp) {
    case JDEDB_CMP_LE: return "<=";
    case JDEDB_CMP_GE: return ">=";
    case JDEDB_CMP_EQ: return "=";
    case JDEDB_CMP_LT: return "<";
    case JDEDB_CMP_GT: return ">";
    case JDEDB_CMP_NE: return "<>";
    case JDEDB_CMP_BEGINS: return "BEGINS";
    default: return nullptr;
    }
}

// The 11-byte field must contain its NUL, so a name has at most 10 characters. Trailing blanks are
// dropped, which makes a blank field equal to an empty one.
bool colref_text(const char (&field)[11], std::string *out) {
    size_t n = strnlen(field, sizeof field);
    if (n == sizeof field) return false;
    *out = trim_right(std::string(field, n));
    return true;
}

}  // namespace

// Checks run from the column reference to the value, and the result is stored only at the end, so
// a refused term leaves out untouched and gives the reason in why.
bool read_term(const ObjectSpec &obj, const JDB_SELECT &sel, Term *out, std::string *why) {
    std::string table, alias, t2, a2;
    if (!colref_text(sel.item1.szTable, &table) || !colref_text(sel.item1.szAlias, &alias)) {
        *why = "column reference not terminated";
        return false;
    }
    if (!colref_text(sel.item2.szTable, &t2) || !colref_text(sel.item2.szAlias, &a2) || !t2.empty() || !a2.empty()) {
        *why = "a term compares a column with a value only";
        return false;
    }
    // The metadata lookup decides whether a column exists; later steps use its index and not the
    // caller's text.
    int col = obj.find(upper(table), upper(alias));
    if (col < 0) {
        *why = "no column " + table + "." + alias + " in " + obj.name;
        return false;
    }
    if (sel.nValues != 1) {
        *why = "a term takes exactly one value";
        return false;
    }
    if (!op_text(sel.nCmp)) {
        *why = "unknown comparison code " + std::to_string(sel.nCmp);
        return false;
    }
    if (sel.nAndOr != JDEDB_ANDOR_AND && sel.nAndOr != JDEDB_ANDOR_OR) {
        *why = "unknown and/or code " + std::to_string(sel.nAndOr);
        return false;
    }
    if (!sel.lpValue) {
        *why = "term without a value";
        return false;
    }
    // The value pointer carries no type, so the column's metadata type decides how the memory is
    // read. The caller must point it at data of that type.
    const Column &c = obj.columns[col];
    Term t;
    t.column = col;
    t.cmp = sel.nCmp;
    t.andOr = sel.nAndOr;
    switch (c.dd.type) {
    case OWTYPE_CHAR: {
        char ch = *static_cast<const char *>(sel.lpValue);
        // A NUL and a blank both become the empty text, the same form that trimming gives a blank
        // string.
        t.text = ch ? trim_right(std::string(1, ch)) : std::string();
        break;
    }
    case OWTYPE_STRING: {
        const char *v = static_cast<const char *>(sel.lpValue);
        // At most length - 1 bytes are read, so a value that fills its buffer without a NUL is not
        // overrun. A length of 11 takes up to 10 characters.
        size_t max = c.dd.length > 1 ? static_cast<size_t>(c.dd.length - 1) : 0;
        t.text = trim_right(std::string(v, strnlen(v, max)));
        break;
    }
    case OWTYPE_MATH_NUMERIC:
        t.kind = Term::Integer;
        if (t.cmp == JDEDB_CMP_BEGINS) {
            *why = "BEGINS compares text only";
            return false;
        }
        // The number is scaled as the INTEGER column stores it: 12.5 for a column of 2 decimals is
        // bound as 1250.
        if (!mn_to_scaled(static_cast<const MATH_NUMERIC *>(sel.lpValue), c.dd.decimals, &t.number)) {
            *why = "value of " + c.name + " is not a number of " + std::to_string(c.dd.decimals) + " decimals";
            return false;
        }
        break;
    case OWTYPE_JDEDATE: {
        JDEDATE d;
        // Copying the bytes avoids relying on the alignment of the caller's pointer.
        memcpy(&d, sel.lpValue, sizeof d);
        // A null date is tested before validation, because it is a legal value here and becomes an
        // SQL null test.
        if (IsJDEDATENull(&d)) {
            t.kind = Term::Null;
        } else if (!date_to_iso(&d, &t.text) || t.cmp == JDEDB_CMP_BEGINS) {
            *why = "value of " + c.name + " is not a valid date";
            return false;
        }
        break;
    }
    default:
        *why = "column of unknown type";
        return false;
    }
    *out = t;
    return true;
}

// With terms A, B joined by or, and C joined by and, the result is (A OR B) AND (C).
void build_where(const ObjectSpec &obj, const std::vector<Term> &terms, std::string *sql, std::vector<Bind> *binds) {
    // "Or" binds tighter than "and": a term with nAndOr 1 joins the preceding
    // term's disjunction; the disjunctions are joined by AND.
    sql->clear();
    binds->clear();
    std::string group;
    auto flush = [&] {
        if (group.empty()) return;
        *sql += (sql->empty() ? "(" : " AND (") + group + ")";
        group.clear();
    };
    for (size_t i = 0; i < terms.size(); i++) {
        const Term &t = terms[i];
        // The first term's and/or code is ignored, as there is no term before it to join.
        if (i > 0 && t.andOr != JDEDB_ANDOR_OR) flush();
        std::string col = quote_ident(obj.columns[t.column].sqlName);
        std::string term;
        if (t.kind == Term::Null) {
            // In SQL, = and <> against NULL are never true, so they become IS NULL and IS NOT
            // NULL. Other comparisons with a null date become the constant 0, which matches
            // nothing. No value is bound here, so placeholder numbers stay in step with binds.
            term = t.cmp == JDEDB_CMP_EQ ? col + " IS NULL" : t.cmp == JDEDB_CMP_NE ? col + " IS NOT NULL" : "0";
        } else {
            Bind b;
            b.isText = t.kind == Term::Text;
            b.text = t.text;
            b.number = t.number;
            binds->push_back(b);
            // Taken after the push, so the first value is ?1. A numbered placeholder can appear
            // twice in a term and still need only one bound value.
            std::string p = "?" + std::to_string(binds->size());
            // Comparing a prefix with substr instead of LIKE keeps % and _ in the value literal
            // and the match case-sensitive. For "AB" the first two characters must equal "AB".
            if (t.cmp == JDEDB_CMP_BEGINS)
                term = "substr(" + col + ", 1, length(" + p + ")) = " + p;
            else
                term = col + " " + op_text(t.cmp) + " " + p;
        }
        group += (group.empty() ? "" : " OR ") + term;
    }
    flush();
}

// Writes values inline without escaping, so the result is for reading in a trace and not for
// running as SQL.
std::string terms_text(const ObjectSpec &obj, const std::vector<Term> &terms) {
    std::string out;
    for (size_t i = 0; i < terms.size(); i++) {
        const Term &t = terms[i];
        const Column &c = obj.columns[t.column];
        // No parentheses are written: A AND B OR C here stands for A AND (B OR C), the grouping
        // that build_where applies.
        if (i) out += t.andOr == JDEDB_ANDOR_OR ? " OR " : " AND ";
        out += c.table + "." + c.alias + " " + op_text(t.cmp) + " ";
        if (t.kind == Term::Null)
            out += "NULL";
        else if (t.kind == Term::Integer) {
            MATH_NUMERIC m;
            char text[MN_TEXT_MAX];
            // Undoes the scaling done by read_term, so the trace shows a decimal number and not
            // the stored integer.
            scaled_to_mn(t.number, c.dd.decimals, &m);
            FormatMathNumeric(text, &m);
            out += text;
        }
        else
            out += "'" + t.text + "'";
    }
    return out;
}

}  // namespace ow
