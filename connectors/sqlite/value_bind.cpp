// Binding field values (see value_bind.h).
#include "value_bind.h"

#include <string>

#include "decimal_text.h"
#include "errors.h"
#include "iso_datetime.h"

namespace nsqlite {
namespace {

// Turns one field value into a bound statement parameter. bind_value picks the route by field
// type; exact numbers become a Decimal and go through bind_decimal, which lets the column's
// affinity choose the storage class, and text goes through bind_text, which may convert it in the
// connection's scratch stream. SQLite's result codes pass through checked, while values that
// cannot be converted answer a plain status that write_window logs with the field's name.
GWSTATUS checked(Connection &c, int rc) { return rc == SQLITE_OK ? 0 : report_sqlite(c, rc); }

GWSTATUS bind_decimal(Connection &c, sqlite3_stmt *st, int p, const Decimal &d, Affinity affinity) {
    if (affinity == Affinity::Integer || affinity == Affinity::Numeric) {
        int64_t whole;
        if (decimal_to_int64(d, &whole)) return checked(c, sqlite3_bind_int64(st, p, whole));
        double nearest;
        if (decimal_to_double(d, &nearest)) return checked(c, sqlite3_bind_double(st, p, nearest));
        // For example 12345678901234567.5 is neither a 64-bit integer nor within 15 digits. Bound
        // as text, it would be turned into a REAL by the column's affinity and lose digits.
        const std::string text = decimal_to_text(d);
        return checked(c, sqlite3_bind_blob(st, p, text.data(), int(text.size()), SQLITE_TRANSIENT));
    }
    if (affinity == Affinity::Real) {
        double nearest;
        if (decimal_to_double(d, &nearest)) return checked(c, sqlite3_bind_double(st, p, nearest));
    }
    // A REAL column gets here only when decimal_to_double declines; its affinity then turns the
    // number text into floating point as the row is stored.
    const std::string text = decimal_to_text(d);
    return checked(c, sqlite3_bind_text(st, p, text.data(), int(text.size()), SQLITE_TRANSIENT));
}

GWSTATUS bind_text(Connection &c, sqlite3_stmt *st, int p, const GWSTREAM &value) {
    const uint32_t format = c.text_format();
    if (value.format == format || value.format == 0 || !value.buffer) {
        // STATIC leaves the bytes in the caller's record, which must stay unchanged until the
        // statement has run. The empty literal matters because a null pointer would bind NULL
        // instead of an empty string.
        return checked(c, sqlite3_bind_text(st, p, value.buffer ? value.buffer : "",
                                            int(value.length), SQLITE_STATIC));
    }
    const GWSTATUS rc = GWStreamConvert(&c.scratch, &value, GWCONVF_FORCE, format, nullptr, nullptr);
    if (rc != 0) return rc;
    // TRANSIENT makes SQLite copy the bytes, since the next text parameter of the same row may
    // overwrite scratch.
    return checked(c, sqlite3_bind_text(st, p, c.scratch.buffer ? c.scratch.buffer : "",
                                        int(c.scratch.length), SQLITE_TRANSIENT));
}

}  // namespace

GWSTATUS bind_value(Connection &c, sqlite3_stmt *st, int p, int type, const void *value,
                    bool isNull, Affinity affinity) {
    if (isNull) return checked(c, sqlite3_bind_null(st, p));
    switch (type) {
    case GWTYPE_INT: return checked(c, sqlite3_bind_int(st, p, *static_cast<const GWINT *>(value)));
    case GWTYPE_FLOAT:
        return checked(c, sqlite3_bind_double(st, p, *static_cast<const GWFLOAT *>(value)));
    case GWTYPE_CURRENCY: {
        Decimal d;
        decimal_from_currency(*static_cast<const GWCURRENCY *>(value), &d);
        return bind_decimal(c, st, p, d, affinity);
    }
    case GWTYPE_NUMERIC: {
        // Short values of numeric columns straight to INTEGER or REAL.
        int64_t digits;
        int scale;
        if ((affinity == Affinity::Integer || affinity == Affinity::Numeric || affinity == Affinity::Real) &&
            numeric_to_short(*static_cast<const GWNUMERIC *>(value), &digits, &scale)) {
            if (scale == 0 && affinity != Affinity::Real)
                return checked(c, sqlite3_bind_int64(st, p, digits));
            const int64_t magnitude = digits < 0 ? -digits : digits;
            // Digits below 10^15 and powers up to 10^22 are both exact as doubles, so the single
            // division below gives the correctly rounded result.
            if (scale > 0 && scale <= 22 && magnitude < 1000000000000000) {
                static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
                // Digits 1250 with scale 2 leave a remainder and bind 12.5; 1200 with scale 2 is
                // the whole number 12 and goes on to bind_decimal, which stores an INTEGER. The
                // power is capped at 18 because 10^19 does not fit int64_t; with digits below
                // 10^15 the remainder test comes out the same.
                if (magnitude % int64_t(kPow10[scale > 18 ? 18 : scale]) != 0 || affinity == Affinity::Real)
                    return checked(c, sqlite3_bind_double(st, p, double(digits) / kPow10[scale]));
            }
        }
        Decimal d;
        if (!decimal_from_numeric(*static_cast<const GWNUMERIC *>(value), &d)) return 12806;
        return bind_decimal(c, st, p, d, affinity);
    }
    case GWTYPE_DATETIME: {
        const GWDATETIME &dt = *static_cast<const GWDATETIME *>(value);
        // A datetime can be null by its own content, even when the indicator says otherwise.
        if (datetime_is_null(dt)) return checked(c, sqlite3_bind_null(st, p));
        std::string text;
        if (!datetime_to_text(dt, &text)) return 12807;
        return checked(c, sqlite3_bind_text(st, p, text.data(), int(text.size()), SQLITE_TRANSIENT));
    }
    case GWTYPE_TEXT: return bind_text(c, st, p, *static_cast<const GWSTREAM *>(value));
    case GWTYPE_BINARY: {
        const GWSTREAM &s = *static_cast<const GWSTREAM *>(value);
        return checked(c, sqlite3_bind_blob(st, p, s.buffer ? s.buffer : "", int(s.length),
                                            SQLITE_STATIC));
    }
    default: return kTypeMismatch;
    }
}

}  // namespace nsqlite
