#include "core/definition_event.h"

#include "common/codes.h"
#include "core/connection_entry.h"
#include "core/message.h"
#include "core/status.h"

namespace gw {
namespace {

struct DefinitionEvent {
    GWSTATUS code = 0;
    GWPROPID property = 0;  // holds the name of the object concerned
    bool namesType = false; // integer argument 1 is the object type
};

// The property naming an object of a type that creates and drops report.
GWPROPID name_property(uint32_t objectType) {
    switch (objectType) {
    case GWOBJECT_SERVER: return GWPROP_SERVER;
    case GWOBJECT_DATABASE: return GWPROP_DATABASE;
    case GWOBJECT_METADATA: return GWPROP_METADATA;
    case GWOBJECT_INDEX: return GWPROP_INDEX;
    default: return 0;
    }
}

DefinitionEvent event_of(uint32_t method, uint32_t subCode) {
    switch (method) {
    case GWXMETHOD_CREATE:
        return {GWE_CREATED_EVENT, name_property(subCode), true};
    case GWXMETHOD_DROP:
        return {GWE_DROPPED_EVENT, name_property(subCode), true};
    case GWXMETHOD_ACTION:
        if (subCode == GWACTION_TRUNCATE) return {GWE_TRUNCATED_EVENT, GWPROP_METADATA, false};
        return {};
    default:
        return {};
    }
}

}  // namespace

void record_definition_event(GWCONNECTION handle, Connection *c, uint32_t method,
                             uint32_t subCode) {
    const DefinitionEvent event = event_of(method, subCode);
    if (!event.property) return;
    // A connector without the property has no name to report; asking it
    // anyway would leave a failed read in the status of a successful call.
    if (!GWConnectionLookupProperty(handle, event.property, nullptr, nullptr, nullptr)) return;
    GWSTREAM name{};
    if (GWConnectionGetPropertyStream(handle, event.property, GWSTREAMFMT_VMBCS, &name) == GW_OK) {
        Report report;
        report.code = event.code;
        report.connection = c;
        if (event.namesType) report.args[0] = static_cast<GWINT>(subCode);
        report.texts[0] = &name;
        // The recorder takes the method part from the connection.
        EntryScope scope(c, method, subCode);
        record_detailed(report);
    }
    GWStreamFreeBuffer(&name);
}

}  // namespace gw
