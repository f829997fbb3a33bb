/*
 * Turns a text and a number into a segment holding one synchronisation object's state, for
 * whichever kind the SyncObjectType describes. Create takes an anonymous segment when there is no
 * text, and otherwise builds the object name and creates or joins the segment under it; open needs
 * a text and goes to segment_open. Both zero the caller's handle and serial before anything can
 * fail, and fold the segment results into the type's status codes.
 */
#include "plat/sync_object.h"

#include <string>

#include "common/codes.h"
#include "plat/guard.h"
#include "plat/object_name.h"

namespace gw {
namespace {

bool unnamed(const char *text) { return !text || !*text; }

// Joined counts as success too, so creating an object that already exists answers GW_OK like a new
// one.
bool held(SegmentResult result) {
    return result == SegmentResult::Created || result == SegmentResult::Joined;
}

}  // namespace

GWSTATUS sync_object_create(const SyncObjectType &type, const char *text, uint32_t number,
                            void *context, void **handle, uint32_t *serial) {
    *handle = nullptr;
    *serial = 0;
    return guarded(type.createFailure, [&] {
        if (unnamed(text))
            return held(segment_anonymous(type.stateSize, type.init, context, handle, serial))
                       ? GW_OK
                       : type.createFailure;
        std::string name;
        if (!object_name(text, number, kObjectNameMax, name)) return type.createFailure;
        // An existing object is joined as it is: its state is not built again.
        return held(segment_create(type.kind, name, type.stateSize, type.init, context, handle,
                                   serial))
                   ? GW_OK
                   : type.createFailure;
    });
}

GWSTATUS sync_object_open(const SyncObjectType &type, const char *text, uint32_t number,
                          void **handle, uint32_t *serial) {
    *handle = nullptr;
    *serial = 0;
    return guarded(type.openFailure, [&] {
        if (unnamed(text)) return type.openFailure;
        std::string name;
        if (!object_name(text, number, kObjectNameMax, name)) return type.createFailure;
        return held(segment_open(type.kind, name, type.stateSize, handle, serial))
                   ? GW_OK
                   : type.openFailure;
    });
}

}  // namespace gw
