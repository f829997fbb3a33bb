// Exports: the TNL_ accessors of session and table records, which the
// library's operations and conversion modules use.
#include <cstring>

#include "session.h"
#include "tlb_format.h"
#include "xstxt.h"

using namespace xs;
using namespace gw::tlb;

namespace {

const uint8_t *header(const void *table) { return static_cast<const uint8_t *>(table); }

// A null table gives false as well, so the exports test for null first to answer kArgument and not
// kCorruptTable.
bool signed_table(const void *table) { return table && is_signature(rd16(header(table) + th::kSignature)); }

// The stored name has a fixed width and may fill it without a terminator, so one is added; out
// needs kNameSize + 1 bytes.
void copy_name(char *out, const uint8_t *name) {
    memcpy(out, name, th::kNameSize);
    out[th::kNameSize] = 0;
}

}  // namespace

extern "C" {

// Each output that was passed is zeroed before the arguments are judged, so a refused call leaves
// no stale value behind.
XSTXTSTATUS TNL_get_info_charset(const xsTXTStrSession *session, uint16_t *csid, uint8_t *group) {
    if (csid) *csid = 0;
    if (group) *group = 0;
    if (!session || !csid || !group) return kArgument;
    *csid = session->csid;
    *group = session->group;
    return kOk;
}

// Translation tables sit in numbered slots, while the other classes have one entry each and ignore
// index. Success can still give a null pointer, because TNL_set_info_table accepts null as a
// value.
XSTXTSTATUS TNL_get_info_table(const xsTXTStrSession *session, uint32_t tableClass, uint32_t index,
                               const void **value) {
    if (!value) return kArgument;
    *value = nullptr;
    if (!session) return kArgument;
    if (tableClass == cls::kTranslation) {
        if (index >= kXlateSlots) return kArgument;
        *value = session->slots[index].table;
        return kOk;
    }
    if (tableClass < kFirstSlotClass || tableClass > kLastSlotClass) return kArgument;
    *value = session->tables[tableClass - kFirstSlotClass];
    return kOk;
}

// Stores the pointer itself, without copying the table or checking its signature, so the table
// must stay alive as long as the session uses it.
XSTXTSTATUS TNL_set_info_table(xsTXTStrSession *session, uint32_t tableClass, uint32_t index, const void *value) {
    if (!session) return kArgument;
    if (tableClass == cls::kTranslation) {
        if (index >= kXlateSlots) return kArgument;
        // Each translation slot has a setUp flag of its own, apart from the session's flag that
        // covers the other classes. Outside set-up the call answers kSealed and changes nothing.
        if (!session->slots[index].setUp) return kSealed;
        session->slots[index].table = static_cast<const uint8_t *>(value);
        return kOk;
    }
    if (tableClass < kFirstSlotClass || tableClass > kLastSlotClass) return kArgument;
    if (!session->setUp) return kSealed;
    session->tables[tableClass - kFirstSlotClass] = value;
    return kOk;
}

// A null table gives kArgument and a wrong signature kCorruptTable; the class reads 0 in both
// cases.
XSTXTSTATUS TNL_get_table_class(const void *table, uint16_t *tableClass) {
    if (!tableClass) return kArgument;
    *tableClass = 0;
    if (!table) return kArgument;
    if (!signed_table(table)) return kCorruptTable;
    *tableClass = rd16(header(table) + th::kClass);
    return kOk;
}

XSTXTSTATUS TNL_get_table_charset(const void *table, uint16_t *csid) {
    if (!csid) return kArgument;
    *csid = 0;
    if (!table) return kArgument;
    if (!signed_table(table)) return kCorruptTable;
    *csid = rd16(header(table) + th::kCsid);
    return kOk;
}

XSTXTSTATUS TNL_get_table_name(const void *table, char name[33]) {
    if (!name) return kArgument;
    // The name becomes an empty string first, so it is terminated on every return below.
    name[0] = 0;
    if (!table) return kArgument;
    if (!signed_table(table)) return kCorruptTable;
    copy_name(name, header(table) + th::kName);
    return kOk;
}

XSTXTSTATUS TNL_get_table_xlate_charsets(const void *table, uint16_t *first, uint16_t *second) {
    if (!first || !second) return kArgument;
    *first = *second = 0;
    if (!table) return kArgument;
    if (!signed_table(table)) return kCorruptTable;
    // The second character set is read only from translation tables; a signed table of another
    // class gives kBadTable, with both outputs left at 0.
    if (rd16(header(table) + th::kClass) != cls::kTranslation) return kBadTable;
    *first = rd16(header(table) + th::kCsid);
    *second = rd16(header(table) + th::kSecondCsid);
    return kOk;
}

// Follows the same order of checks as TNL_get_table_xlate_charsets, and both names stay empty on
// failure. Each array receives a full stored name plus its terminator.
XSTXTSTATUS TNL_get_table_xlate_names(const void *table, char first[33], char second[33]) {
    if (!first || !second) return kArgument;
    first[0] = second[0] = 0;
    if (!table) return kArgument;
    if (!signed_table(table)) return kCorruptTable;
    if (rd16(header(table) + th::kClass) != cls::kTranslation) return kBadTable;
    copy_name(first, header(table) + th::kName);
    copy_name(second, header(table) + th::kSecondName);
    return kOk;
}

}  // extern "C"
