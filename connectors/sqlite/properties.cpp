// Properties of the SQLite connector (see properties.h).
#include "properties.h"

#include "gwapi.h"

namespace nsqlite {

// Keeps the connection's property values as runtime fields and hands them out as fields, strings
// or integers. The table declares the properties and decides which ids are known, while slot maps
// an id to the member holding its field; the other methods go through that mapping, except
// release, which lists the members itself. A zero handle means the property was never set. Values
// are copied in by set and owned here until they are replaced or released.
const GWXPROPDEF kPropertyTable[] = {
    // The database file is what tells one back end from another.
    {GWPROP_DATABASE, GWTYPE_TEXT, GWPROPF_BACKEND, nullptr, 0},
    {GWPROP_USERID, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_PASSWORD, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_METADATA, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_INDEX, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_FIELDNAMES, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_ORDERNAMES, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_CONDITION, GWTYPE_TEXT, 0, nullptr, 0},
    {GWPROP_TEXTFORMAT, GWTYPE_INT, 0, nullptr, 0},
    {GWPROP_SCROLLABLE, GWTYPE_INT, 0, nullptr, 0},
    {GWPROP_RECORDLIMIT, GWTYPE_INT, 0, nullptr, 0},
    {kPropBusyTimeout, GWTYPE_INT, 0, "BusyTimeout", 11},
    {0, 0, 0, nullptr, 0},
};

// A new property needs a row in the table ahead of the zero row, a case here and an entry in
// release. With the row alone, known would accept the id and set would dereference null.
GWFIELD *Properties::slot(GWPROPID id) {
    switch (id) {
    case GWPROP_DATABASE: return &database_;
    case GWPROP_USERID: return &userid_;
    case GWPROP_PASSWORD: return &password_;
    case GWPROP_METADATA: return &metadata_;
    case GWPROP_INDEX: return &index_;
    case GWPROP_FIELDNAMES: return &fieldNames_;
    case GWPROP_ORDERNAMES: return &orderNames_;
    case GWPROP_CONDITION: return &condition_;
    case GWPROP_TEXTFORMAT: return &textFormat_;
    case GWPROP_SCROLLABLE: return &scrollable_;
    case GWPROP_RECORDLIMIT: return &recordLimit_;
    case kPropBusyTimeout: return &busyTimeout_;
    default: return nullptr;
    }
}

const GWFIELD *Properties::slot(GWPROPID id) const {
    return const_cast<Properties *>(this)->slot(id);
}

bool Properties::known(GWPROPID id) {
    // The row with id 0 ends the search, so 0 itself is never a known id.
    for (const GWXPROPDEF *p = kPropertyTable; p->id; ++p)
        if (p->id == id) return true;
    return false;
}

// The id must be known; callers check that first. The copy is made before the old field is freed,
// so a failed copy leaves the previous value in place.
GWSTATUS Properties::set(GWPROPID id, GWFIELD field) {
    GWFIELD *s = slot(id);
    GWFIELD copy = 0;
    const GWSTATUS rc = GWFieldCopy(&copy, field);
    if (rc != 0) return rc;
    GWFieldFree(*s);
    *s = copy;
    return 0;
}

bool Properties::get(GWPROPID id, GWFIELD field, GWSTATUS *status) const {
    const GWFIELD *s = slot(id);
    // False means only that the id is unknown; a failed conversion still returns true and shows in
    // the status.
    if (!s) return false;
    if (*s) {
        *status = GWFieldConvert(field, 1, *s, 1, 1);
    } else if (id == GWPROP_TEXTFORMAT || id == kPropBusyTimeout) {
        // Defaults are answered as values.
        const GWINT value = id == GWPROP_TEXTFORMAT ? GWINT(kDefaultTextFormat) : kDefaultBusyTimeout;
        *status = GWFieldSetInt(field, 1, &value);
    } else {
        *status = GWFieldSetNull(field, 1, 1);
    }
    return true;
}

void Properties::release() {
    for (GWFIELD *f : {&database_, &userid_, &password_, &metadata_, &index_, &fieldNames_,
                       &orderNames_, &condition_, &textFormat_, &scrollable_, &recordLimit_,
                       &busyTimeout_}) {
        // Zeroing the handle makes the property read as unset and keeps the freed field from being
        // used again.
        GWFieldFree(*f);
        *f = 0;
    }
}

bool Properties::is_set(GWPROPID id) const {
    const GWFIELD *s = slot(id);
    // A field holding null counts as unset here, so text and integer fall back. get tests the
    // handle alone and passes such a null on instead of the default.
    return s && *s && !GWFieldIsNull(*s, 1);
}

std::string Properties::text(GWPROPID id, uint32_t format) const {
    if (!is_set(id)) return std::string();
    GWSTREAM value;
    GWStreamClear(&value);
    std::string out;
    // The bytes are copied by length before the stream's buffer is freed. A failed read gives an
    // empty string, just like an unset property.
    if (GWFieldGetStream(*slot(id), 1, format, &value, nullptr) == 0 && value.buffer)
        out.assign(value.buffer, value.length);
    GWStreamFreeBuffer(&value);
    return out;
}

int Properties::integer(GWPROPID id, int fallback) const {
    if (!is_set(id)) return fallback;
    GWINT value = 0;
    // A value that does not convert to an integer is treated like a missing one.
    if (GWFieldGetInt(*slot(id), 1, &value, nullptr) != 0) return fallback;
    return value;
}

uint32_t Properties::text_format() const {
    const int format = integer(GWPROP_TEXTFORMAT, int(kDefaultTextFormat));
    // An explicit 0 selects the native format; an unset property gives kDefaultTextFormat instead.
    return format == 0 ? GWSTREAMFMT_NATIVE : uint32_t(format);
}

}  // namespace nsqlite
