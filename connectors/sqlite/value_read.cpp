// Reading column values (see value_read.h).
#include "value_read.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "decimal_text.h"
#include "iso_datetime.h"

namespace nsqlite {
namespace {

// Converts the current row's column values into field values, choosing by field type and by the
// storage class SQLite reports. read_target works out a field's type and stream format ahead of
// the rows; read_value then takes that target for each value and hands it to the reader of its
// type. Currency and Numeric go through an exact Decimal where no direct route fits.
// read_value_quick in the header falls back to read_value for the pairs it does not settle itself.
// Text in a foreign format passes through the connection's scratch stream, so its contents do not
// outlast a read.
constexpr GWSTATUS kOverflow = 12801;
constexpr GWSTATUS kBadInt = 12803, kBadFloat = 12804, kBadCurrency = 12805;
constexpr GWSTATUS kBadNumeric = 12806, kBadDatetime = 12807;

// Column values are read through the row's sqlite3_value: one call into
// the statement per value, the rest plain accessors.  (SQLite calls such
// a value unprotected: safe here, as a connection is only ever used by one
// thread at a time.)
const char *text_of(sqlite3_value *v, std::size_t *length) {
    // The text has to be fetched before its length: fetching may convert the value, and the byte
    // count must be that of the converted form.
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    *length = std::size_t(sqlite3_value_bytes(v));
    return text ? text : "";
}

// A column's value as an exact decimal.
bool column_decimal(sqlite3_value *v, int storage, Decimal *d) {
    switch (storage) {
    case SQLITE_INTEGER: decimal_from_int64(sqlite3_value_int64(v), d); return true;
    case SQLITE_FLOAT: return decimal_from_double(sqlite3_value_double(v), d);
    case SQLITE_BLOB: {
        // These are the BLOBs bind_decimal writes for numbers that neither INTEGER nor REAL can
        // hold, so their bytes are parsed as decimal text.
        const void *bytes = sqlite3_value_blob(v);
        const std::size_t length = std::size_t(sqlite3_value_bytes(v));
        return decimal_from_text(static_cast<const char *>(bytes ? bytes : ""), length, d);
    }
    default: {
        std::size_t length;
        const char *text = text_of(v, &length);
        return decimal_from_text(text, length, d);
    }
    }
}

bool text_double(const char *text, std::size_t length, double *out) {
    const char *end = text + length;
    while (text < end && *text == ' ') ++text;
    while (end > text && end[-1] == ' ') --end;
    // std::from_chars accepts a minus sign but no plus, so " +12.5 " parses only once the spaces
    // and the plus are gone.
    if (text < end && *text == '+') ++text;
    const auto r = std::from_chars(text, end, *out);
    // The whole text must be used up: "12abc" stops at the a and fails, as do an empty text and a
    // number outside the range of a double.
    return r.ec == std::errc() && r.ptr == end;
}

GWSTATUS read_int(sqlite3_value *v, int storage, GWINT *out) {
    double real;
    switch (storage) {
    case SQLITE_INTEGER: {
        const int64_t whole = sqlite3_value_int64(v);
        // The test comes before the narrowing, which would otherwise silently change the number.
        if (whole < INT32_MIN || whole > INT32_MAX) return kOverflow;
        *out = GWINT(whole);
        return 0;
    }
    case SQLITE_FLOAT: real = sqlite3_value_double(v); break;
    case SQLITE_TEXT: {
        std::size_t length;
        const char *text = text_of(v, &length);
        if (!text_double(text, length, &real)) return kBadInt;
        break;
    }
    default: return kBadInt;
    }
    // NaN can come from text as well, since std::from_chars reads "nan". It would pass both range
    // comparisons below, and converting it to an integer is undefined.
    if (std::isnan(real)) return kBadInt;
    // Truncating first lets 2147483647.9 through as 2147483647, while 2147483648.0 overflows. Both
    // limits are exact as doubles, and infinities fail the same test.
    real = std::trunc(real);
    if (real < double(INT32_MIN) || real > double(INT32_MAX)) return kOverflow;
    *out = GWINT(real);
    return 0;
}

GWSTATUS read_float(sqlite3_value *v, int storage, GWFLOAT *out) {
    switch (storage) {
    // Integers beyond 2^53 in magnitude may be rounded to a neighbouring double.
    case SQLITE_INTEGER: *out = GWFLOAT(sqlite3_value_int64(v)); return 0;
    case SQLITE_FLOAT: *out = sqlite3_value_double(v); return 0;
    case SQLITE_TEXT: {
        std::size_t length;
        const char *text = text_of(v, &length);
        return text_double(text, length, out) ? 0 : kBadFloat;
    }
    default: return kBadFloat;
    }
}

GWSTATUS read_datetime(sqlite3_value *v, int storage, GWDATETIME *out) {
    bool ok;
    switch (storage) {
    case SQLITE_INTEGER: ok = datetime_from_unix(sqlite3_value_int64(v), out); break;
    case SQLITE_FLOAT: ok = datetime_from_julian_day(sqlite3_value_double(v), out); break;
    // This is the form bind_value stores, so datetimes written by the connector come back through
    // here.
    case SQLITE_TEXT: {
        std::size_t length;
        const char *text = text_of(v, &length);
        ok = datetime_from_text(text, length, out);
        break;
    }
    default: ok = false;
    }
    return ok ? 0 : kBadDatetime;
}

GWSTATUS read_stream(Connection &c, sqlite3_value *v, int storage,
                     const ReadTarget &target, GWSTREAM *out) {
    const char *bytes;
    std::size_t length;
    // A BLOB is taken as raw bytes even for a text field. For a binary field, a stored number
    // arrives as the characters of its text form, because SQLite converts it when asked for a
    // blob.
    if (storage == SQLITE_BLOB || target.type == GWTYPE_BINARY) {
        bytes = static_cast<const char *>(sqlite3_value_blob(v));
        length = std::size_t(sqlite3_value_bytes(v));
        if (!bytes) bytes = "";
    } else {
        bytes = text_of(v, &length);
    }
    if (target.direct) return GWStreamSet(out, target.format, bytes, uint32_t(length));
    // The conversion needs a source stream tagged with its format, so the bytes go into scratch
    // under the connection's text format first.
    GWSTATUS rc = GWStreamSet(&c.scratch, c.text_format(), bytes, uint32_t(length));
    if (rc == 0) rc = GWStreamConvert(out, &c.scratch, GWCONVF_KEEPDEST | GWCONVF_FORCE,
                                      target.format, nullptr, nullptr);
    return rc;
}

}  // namespace

ReadTarget read_target(Connection &c, GWFIELD field, int type) {
    ReadTarget t;
    t.type = type;
    if (type != GWTYPE_TEXT && type != GWTYPE_BINARY) return t;
    uint32_t flags = 0, maxLength = 0, format = 0;
    GWFieldGetFormatStream(field, &flags, &maxLength, &format);
    if (type == GWTYPE_BINARY) {
        t.format = (format & GWSTREAMFMT_BINARY) ? format : GWSTREAMFMT_BLOB;
        // direct keeps its default of true, so read_stream never translates binary fields.
        return t;
    }
    const uint32_t own = c.text_format();
    // A field without a text format of its own takes the bytes as they are.
    t.format = (format == 0 || (format & GWSTREAMFMT_BINARY)) ? own : format;
    t.direct = t.format == own;
    return t;
}

GWSTATUS read_value(Connection &c, sqlite3_stmt *st, int column, const ReadTarget &target,
                    void *value, uint32_t *null) {
    sqlite3_value *v = sqlite3_column_value(st, column);
    const int storage = sqlite3_value_type(v);
    // The value record is left as it was, so callers must look at the indicator before the value.
    if (storage == SQLITE_NULL) {
        *null = 1;
        return 0;
    }
    GWSTATUS rc = 0;
    switch (target.type) {
    case GWTYPE_INT: {
        GWINT number = 0;
        rc = read_int(v, storage, &number);
        // The record is written only after a successful read, so a failed one leaves its old
        // contents.
        if (rc == 0) std::memcpy(value, &number, sizeof number);
        break;
    }
    case GWTYPE_FLOAT: {
        GWFLOAT number = 0;
        rc = read_float(v, storage, &number);
        if (rc == 0) std::memcpy(value, &number, sizeof number);
        break;
    }
    case GWTYPE_CURRENCY: {
        Decimal d;
        int64_t amount;
        if (!column_decimal(v, storage, &d)) return kBadCurrency;
        // A readable number that is too large for a currency answers the overflow status, unlike
        // one that cannot be parsed at all.
        if (!decimal_to_currency(d, &amount)) return kOverflow;
        *static_cast<GWCURRENCY *>(value) = amount;
        break;
    }
    case GWTYPE_NUMERIC: {
        // The common storage classes straight into the value.
        if (storage == SQLITE_INTEGER) {
            numeric_from_int64(sqlite3_value_int64(v), static_cast<GWNUMERIC *>(value));
            break;
        }
        // A double the short route declines is not an error; it goes on through Decimal below.
        if (storage == SQLITE_FLOAT &&
            numeric_from_short_double(sqlite3_value_double(v), static_cast<GWNUMERIC *>(value)))
            break;
        Decimal d;
        GWNUMERIC numeric;
        if (!column_decimal(v, storage, &d) || !decimal_to_numeric(d, &numeric))
            return kBadNumeric;
        std::memcpy(value, &numeric, sizeof numeric);
        break;
    }
    case GWTYPE_DATETIME: {
        GWDATETIME datetime;
        rc = read_datetime(v, storage, &datetime);
        if (rc == 0) std::memcpy(value, &datetime, sizeof datetime);
        break;
    }
    case GWTYPE_TEXT:
    case GWTYPE_BINARY:
        rc = read_stream(c, v, storage, target, static_cast<GWSTREAM *>(value));
        break;
    default: return 12546;
    }
    // On failure the indicator keeps its earlier setting, so the returned status has to be checked
    // first.
    if (rc == 0) *null = 0;
    return rc;
}

}  // namespace nsqlite
