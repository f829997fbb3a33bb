/*
 * Turns a property identifier into its fixed name by using the low bits as an index into one of
 * two constant tables, with bit 0x20000 choosing the table. Nothing here is ever written, so a
 * lookup needs no lock.
 */
#include "core/property_names.h"

#include <iterator>

namespace gw {
namespace {

constexpr uint32_t kStandardBit = 0x10000;
constexpr uint32_t kRuntimeBit = 0x20000;
constexpr uint32_t kIndexMask = 0x7FFF;

// Indexed by the low bits of the identifier; index 0 has no name.
constexpr const char *kConnectorNames[] = {
    nullptr,      "Server",     "Database",   "Userid",     "Password",
    "Metadata",   "Index",      "MapByName",  "Writeback",  "FieldNames",
    "OrderNames", "Condition",  "StampField", "BaseStamp",  "MaxStamp",
    "TextFormat", "Procedure",  "Owner",      "Scrollable", "AlternateMetadata",
    "ConnectTimeout", "RecordLimit", "CallContext", "Position",
};
// An entry's position is its identifier, so a name goes in at its own index. The count catches a
// lost or extra entry but not two that are swapped.
static_assert(std::size(kConnectorNames) == 24, "connector property names 0x10001-0x10017");

constexpr const char *kRuntimeNames[] = {
    nullptr,         "Library",     "Connector", "Option",       "Name",
    "ConnectorCode", "ConnectionCode", "EventError", "CharacterSet", "IgnoreError",
    "GWXVersion",    "ConnectorName", "IsConnected", "IsPooled",  "PoolTimeout",
    "PoolIntegrityInterval",
};
static_assert(std::size(kRuntimeNames) == 16, "runtime property names 0x30001-0x3000F");

}  // namespace

const char *standard_property_name(GWPROPID id) {
    if (!(id & kStandardBit)) return nullptr;
    const uint32_t index = id & kIndexMask;
    // 0x30002 has both bits and index 2, which gives Connector; 0x30010 gives index 16, one past
    // the end, so null.
    if (id & kRuntimeBit) return index < std::size(kRuntimeNames) ? kRuntimeNames[index] : nullptr;
    return index < std::size(kConnectorNames) ? kConnectorNames[index] : nullptr;
}

}  // namespace gw
