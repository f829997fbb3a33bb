// Rendering field values.
#include "value_text.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace gwsh {

// Treats each digit as sitting at a power of ten, with position 0 for the units. Precision 5 and
// scale 2 give top 2 and low -2, so the digits 12345 read 123.45.
std::string numeric_text(const GWNUMERIC &n) {
    const int precision = n.precision;
    const int top = precision - n.scale - 1;  // position of digit 0
    const int low = -n.scale;                 // position of the last digit
    // Two digits share a byte, the earlier one in the high half. Positions outside the stored
    // digits read as 0, which supplies the padding on both sides.
    auto digit_at = [&](int pos) -> int {
        if (pos > top || pos < low) return 0;
        const int i = top - pos;
        const uint8_t b = n.digits[i >> 1];
        return (i & 1) ? (b & 0x0F) : (b >> 4);
    };
    std::string text;
    bool nonzero = false;
    // The range is widened to take in position 0 whatever the scale. Digits 12 with scale 4 become
    // 0.0012, and with scale -3 they become 12000.
    const int from = top > 0 ? top : 0;
    const int to = low < 0 ? low : 0;
    for (int pos = from; pos >= to; --pos) {
        if (pos == -1) {
            if (text.empty()) text.push_back('0');
            text.push_back('.');
        }
        const int d = digit_at(pos);
        if (d) nonzero = true;
        // Leading zeros of the integer part are left out.
        if (pos >= 0 && text.empty() && d == 0 && pos > 0) continue;
        // A half byte above 9 is written as 9, so each position yields exactly one decimal digit.
        text.push_back(static_cast<char>('0' + (d > 9 ? 9 : d)));
    }
    if (text.empty()) text = "0";
    // The sign is added only when some digit was nonzero, so a negative zero of scale 2 reads 0.00
    // and not -0.00.
    if (n.sign && nonzero) text.insert(text.begin(), '-');
    return text;
}

// NaN and the infinities are answered first to fix their spelling, without a sign on NaN. Without
// a precision argument to_chars writes the shortest text that reads back exactly; it adds no
// terminating null, so the string is built up to result.ptr.
std::string float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string currency_text(GWCURRENCY value) {
    // Amount x 10000: the magnitude is taken in unsigned arithmetic so that
    // the lowest amount has one too.
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char buffer[40];
    // The sign is printed apart from the number because the whole part may be 0: -5 gives 0 and
    // 0005, hence -0.0005. The fraction is padded to four digits, so 10050 reads 1.0050.
    std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 ".%04" PRIu64, negative ? "-" : "",
                  magnitude / 10000, magnitude % 10000);
    return buffer;
}

// The date part, when there is one, leaves `n` at the place where the time begins. Negative time
// parts are written as 00, so a date with no time ends in 00:00:00.
std::string datetime_text(const GWDATETIMEPARTS &p) {
    char buffer[64];
    int n = 0;
    if (p.gwYear >= 0)
        n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d ", p.gwYear, p.gwMonth, p.gwDay);
    n += std::snprintf(buffer + n, sizeof buffer - n, "%02d:%02d:%02d", p.gwHour < 0 ? 0 : p.gwHour,
                       p.gwMinute < 0 ? 0 : p.gwMinute, p.gwSecond < 0 ? 0 : p.gwSecond);
    // Hundredths of zero or below leave the suffix off; 5 is written as .05.
    if (p.gwHundredth > 0) std::snprintf(buffer + n, sizeof buffer - n, ".%02d", p.gwHundredth);
    return buffer;
}

// Two digits per byte after the prefix, so the bytes 0A FF give 0x0AFF. With length 0 the result
// is the bare prefix and `bytes` is not read, so it may be null.
std::string hex_text(const char *bytes, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    text.reserve(2 + 2 * length);
    for (size_t i = 0; i < length; ++i) {
        // Where plain char is signed, a byte from 80 up would be negative and index outside kHex
        // without this cast.
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 0xF]);
    }
    return text;
}

// The cell starts as an empty Null and gets its kind only after a successful read of a value that
// is not null, so a failure leaves it Null too. Number types break out to the shared ending;
// datetime, binary and text set their own kind and return early.
GWSTATUS render_value(GWFIELD field, int type, uint32_t index, uint32_t textFormat,
                      Stream &scratch, Cell &cell) {
    cell.text.clear();
    cell.kind = CellKind::Null;
    int isNull = 0;
    GWSTATUS rc = 0;
    switch (type) {
    case GWTYPE_INT: {
        GWINT v = 0;
        rc = GWFieldGetInt(field, index, &v, &isNull);
        if (rc == 0 && !isNull) cell.text = std::to_string(v);
        break;
    }
    case GWTYPE_FLOAT: {
        GWFLOAT v = 0;
        rc = GWFieldGetFloat(field, index, &v, &isNull);
        if (rc == 0 && !isNull) cell.text = float_text(v);
        break;
    }
    case GWTYPE_CURRENCY: {
        GWCURRENCY v = 0;
        rc = GWFieldGetCurrency(field, index, &v, &isNull);
        if (rc == 0 && !isNull) cell.text = currency_text(v);
        break;
    }
    case GWTYPE_NUMERIC: {
        GWNUMERIC v;
        GWNumericClear(&v);
        rc = GWFieldGetNumeric(field, index, &v, &isNull);
        if (rc == 0 && !isNull) cell.text = numeric_text(v);
        break;
    }
    case GWTYPE_DATETIME: {
        GWDATETIME v;
        GWDatetimeClear(&v);
        rc = GWFieldGetDatetime(field, index, &v, &isNull);
        if (rc == 0 && !isNull) {
            GWDATETIMEPARTS parts;
            // A failure to split the value replaces `rc`, so the test below leaves the cell Null
            // and the caller gets that status.
            rc = GWDatetimeGetParts(&v, 0, &parts);
            if (rc == 0) cell.text = datetime_text(parts);
        }
        if (rc == 0 && !isNull) cell.kind = CellKind::Text;
        return rc;
    }
    case GWTYPE_BINARY:
        rc = GWFieldGetStream(field, index, 0, scratch.get(), &isNull);
        if (rc == 0 && !isNull) {
            cell.text = hex_text(scratch.view().data(), scratch.view().size());
            cell.kind = CellKind::Text;
        }
        return rc;
    default:
        // Text, and anything else the runtime can write as text.
        rc = GWFieldGetStream(field, index, textFormat, scratch.get(), &isNull);
        if (rc == 0 && !isNull) {
            // The text is copied because view() points into the scratch buffer, which a later
            // value may overwrite.
            cell.text.assign(scratch.view());
            cell.kind = CellKind::Text;
        }
        return rc;
    }
    if (rc == 0 && !isNull) cell.kind = CellKind::Number;
    return rc;
}

// The names are indexed by the type number, so they must keep the order of the GWTYPE constants,
// and GWTYPE_CONNECTION must match the last entry.
const char *type_name(int type) {
    static const char *const kNames[] = {"Invalid",  "Int",  "Float",  "Currency",  "Numeric",
                                         "Datetime", "Text", "Binary", "Fieldlist", "Connection"};
    return type >= 0 && type <= GWTYPE_CONNECTION ? kNames[type] : "Unknown";
}

}  // namespace gwsh
