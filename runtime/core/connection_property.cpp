// GWConnectionGetProperty and GWConnectionSetProperty: the runtime answers
// and keeps its own properties, guards the password, turns CharacterSet
// into TextFormat, builds a metaconnector's sub-connection, and hands
// everything else to the connector.
#include <new>

#include "common/codes.h"
#include "core/connection_entry.h"
#include "core/connection_ops.h"
#include "core/connection_properties.h"
#include "core/connector_library.h"
#include "core/global.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/property_value.h"
#include "core/status.h"
#include "data/stream.h"

namespace gw {
namespace {

constexpr GWPROPID kIdMask = 0xFFFFFF;  // the top byte selects an activity slot
constexpr GWPROPID kFirstIdentifyWord = GWPROP_IDENTIFYFLAGS;  // 0x30801: identify word 4
constexpr GWPROPID kLastIdentifyWord = GWPROP_IDENTIFYNUMBER(4);
constexpr uint32_t kLabelCount = 13;
constexpr GWPROPID kLastReadOnlyId = GWPROP_LABEL(kLabelCount);  // 0x30813
constexpr GWPROPID kFirstConnectorRuntimeId = 0x30011;

// The mask makes the password of each activity slot match, not just the id with a zero top byte.
bool is_password(GWPROPID id) { return (id & kIdMask) == GWPROP_PASSWORD; }

// A label the library lacks, or one without text, reads as empty text rather than as an error, so
// a caller can step through the label numbers freely.
GWSTATUS put_label(const ConnectorLibrary *lib, uint32_t number, GWFIELD field) {
    const GWXLABEL *label = library_find_label(lib, number);
    if (!label || !label->text) return property_put_text(field, nullptr, 0, lib->text_format());
    return property_put_text(field, label->text, label->length, lib->text_format());
}

// ConnectorName: the name of the metaconnector's sub-connection, or null.
GWSTATUS get_connector_name(Connection *c, GWFIELD field) {
    ConnectorLibrary *lib = c->library;
    // The connector writes its answer into a field, so the handle has to pass through a temporary
    // one and not through the caller's field, which expects a name.
    ScopedField handleField;
    GWSTATUS rc = handleField.alloc(GWTYPE_CONNECTION);
    if (rc != GW_OK) return rc;
    GWCONNECTION handle = 0;
    bool isNull = true;
    rc = lib->entry<GWXGETPROPERTYPROC>(GWXMETHOD_GETPROPERTY)(
        c->context, lib->subConnectionProperty, handleField.get());
    if (rc == GW_OK) property_take_connection(handleField.get(), &handle, &isNull);
    // A connector error, a null value, a zero handle and a handle that no longer names a
    // connection all end the same way: the caller's field becomes null and the connector's error
    // is dropped.
    const Connection *sub = (rc == GW_OK && !isNull && handle) ? connection_find(handle) : nullptr;
    return sub ? property_put_stream(field, &sub->name) : property_put_null(field);
}

// CharacterSet: the name of the connector's TextFormat (0 or null counts
// as native); null when the connector cannot tell.
GWSTATUS get_character_set(Connection *c, GWFIELD field) {
    ConnectorLibrary *lib = c->library;
    ScopedField formatField;
    GWSTATUS rc = formatField.alloc(GWTYPE_INT);
    if (rc != GW_OK) return rc;
    GWINT format = 0;
    bool isNull = true;
    rc = lib->entry<GWXGETPROPERTYPROC>(GWXMETHOD_GETPROPERTY)(c->context, GWPROP_TEXTFORMAT,
                                                               formatField.get());
    if (rc == GW_OK) rc = property_take_int(formatField.get(), &format, &isNull);
    // The connector's error code is replaced by the result of writing null, so an unreadable
    // TextFormat alone does not make the property request fail.
    if (rc != GW_OK) return property_put_null(field);
    if (isNull || format == 0) format = GWSTREAMFMT_NATIVE;
    ScopedStream name;
    if (GWStreamGetTextName(static_cast<uint32_t>(format), &name.s) != GW_OK)
        return property_put_null(field);
    return property_put_stream(field, &name.s);
}

// Properties the runtime answers from the connection and its library.
// *counted is false for EventError and IgnoreError, which are no calls.
GWSTATUS get_runtime(Connection *c, GWPROPID id, GWFIELD field, bool *counted, bool *recorded) {
    const ConnectorLibrary *lib = c->library;
    const GWXIDENTIFY *identify = lib->identify;
    switch (id) {
    case GWPROP_LIBRARY:
        return property_put_text(field, lib->name.data(), static_cast<uint32_t>(lib->name.size()),
                                 GWSTREAMFMT_NATIVE);
    case GWPROP_NAME:
        return property_put_stream(field, &c->name);
    case GWPROP_CONNECTORCODE:
        // Keeps the upper 16 bits only: a stored code of 0x00051234 reads as 0x00050000 here,
        // while ConnectionCode returns it whole.
        return property_put_int(field, static_cast<GWINT>(c->connectorCode & 0xFFFF0000u));
    case GWPROP_CONNECTIONCODE:
        return property_put_int(field, static_cast<GWINT>(c->connectorCode));
    case GWPROP_EVENTERROR:
        *counted = false;
        return property_put_int(field, c->eventError.load());
    case GWPROP_IGNOREERROR:
        *counted = false;
        return property_put_int(field, c->ignoreError.load());
    case GWPROP_GWXVERSION:
        return property_put_int(field, static_cast<GWINT>(identify->libraryVersion));
    case GWPROP_ISCONNECTED:
        return property_put_int(field, c->connected);
    case GWPROP_CHARACTERSET:
        return get_character_set(c, field);
    default:
        break;
    }
    if (id == GWPROP_IDENTIFYFLAGS) return property_put_int(field, static_cast<GWINT>(identify->flags));
    // Word 4 holds the flags and was answered above, so the numbers start one id later: 0x30802 -
    // 0x30801 - 1 gives numbers[0].
    if (id > kFirstIdentifyWord && id <= kLastIdentifyWord)
        return property_put_int(field, static_cast<GWINT>(identify->numbers[id - kFirstIdentifyWord - 1]));
    // Subtracting the id of label 0 leaves the label number itself, counted from 1, so the last
    // id, 0x30813, asks for label 13.
    if (id >= GWPROP_LABEL(1) && id <= kLastReadOnlyId) return put_label(lib, id - GWPROP_LABEL(0), field);
    *recorded = true;
    // This failure is recorded here under the property id; the flag tells property_get not to
    // record it a second time under the connection.
    return property_record(GWE_INVALID_PROPERTY, id);
}

}  // namespace

// The password a client reads: the protected value the field holds, in
// clear text; anything else reads as empty.  The connector is not asked.
GWSTATUS property_reveal_password(GWFIELD field) {
    // The field is both input and output: the caller must have put the protected value in it
    // beforehand, and the clear text replaces it.
    const GWSTREAM *value = property_stream(field);
    if (!password_is_protected(value)) return property_put_text(field, nullptr, 0, GWSTREAMFMT_NATIVE);
    GWSTREAM clear{};
    GWSTATUS rc = password_reveal(value, &clear);
    if (rc == GW_OK) rc = property_put_stream(field, &clear);
    // Reached whether or not the two steps above succeeded, so no clear text stays behind in the
    // local buffer. An early return before this point would break that.
    password_wipe(&clear);
    return rc;
}

GWSTATUS property_record(GWSTATUS code, GWPROPID id) {
    Report report;
    report.code = code;
    report.args[0] = static_cast<GWINT>(id);
    return record_detailed(report);
}

namespace {

// After a connection-valued property was set to a connection: the
// sub-connection's properties join this connection's list, and its
// password is taken over.
GWSTATUS adopt_sub_connection(Connection *c, GWCONNECTION handle) {
    // Runs inside property_set's scope, after the connector has accepted the handle, so the lock
    // that guards this connection's list is already held.
    const Connection *sub = connection_find(handle);
    if (!sub) return GWE_INVALID_CONNECTION;
    try {
        // Starting from this connection's own entries lets them win over the sub-connection's on a
        // shared id. Own ids {1, 2} and sub ids {2, 3} give {1, 2, 3}, with the entry for 2 being
        // this connection's.
        std::vector<PropertyEntry> merged = connection_property_list(c);
        const bool skipWriteback = (c->library->flags() & GWXF_NOSUBWRITEBACK) != 0;
        for (const PropertyEntry &e : connection_property_list(sub)) {
            if (skipWriteback && e.def.id == GWPROP_WRITEBACK) continue;
            bool present = false;
            // The search covers entries appended by earlier rounds too, so an id repeated in the
            // sub-connection's list is added once.
            for (const PropertyEntry &m : merged) present = present || m.def.id == e.def.id;
            if (!present) merged.push_back(e);
        }
        // The new list is swapped in only when complete. Running out of memory during the merge
        // leaves the old list and flag untouched.
        c->mergedProperties.swap(merged);
        c->hasMergedProperties = true;
    } catch (const std::bad_alloc &) {
        return GWE_MEMORY;
    }
    // A sub-connection without a password does not clear one this connection already has.
    if (sub->protectedPassword.buffer && sub->protectedPassword.length)
        return GWStreamCopy(&c->protectedPassword, &sub->protectedPassword);
    return GW_OK;
}

// ConnectorName: a new connection to the named connector becomes this
// metaconnector's sub-connection.
GWSTATUS set_connector_name(Connection *c, GWFIELD field) {
    const GWPROPID subProperty = c->library->subConnectionProperty;
    if (!subProperty) return property_record(GWE_INVALID_PROPERTY, GWPROP_CONNECTORNAME);
    const GWSTREAM *name = property_stream(field);
    if (!name || !name->length) return property_record(GWE_BAD_PROPERTY_VALUE, GWPROP_CONNECTORNAME);
    GWCONNECTION sub = 0;
    // The new connection gets the same allocation flags as its parent. Nothing is owned yet if
    // this fails, so the direct return leaves nothing to free.
    GWSTATUS rc = GWConnectionAlloc(&sub, name, c->allocationFlags);
    if (rc != GW_OK) return rc;
    ScopedField handleField;
    rc = handleField.alloc(GWTYPE_CONNECTION);
    if (rc == GW_OK) rc = property_put_connection(handleField.get(), sub);
    // Going back through property_set, with the library's own property id, gives this step the
    // usual locking, counting and failure recording, and the adoption of the sub-connection when
    // the id is connection-valued.
    if (rc == GW_OK) rc = property_set(c, subProperty, handleField.get());
    // Until the property is set, this function is the one that must release the new connection;
    // leaving without this call would leak it.
    if (rc != GW_OK) GWConnectionFree(sub);
    return rc;
}

// CharacterSet: the named format goes to the connector as TextFormat.
GWSTATUS text_format_field(GWFIELD field, ScopedField &out) {
    // A null or empty name is not an error: native stays selected and is sent to the connector as
    // an explicit value.
    uint32_t format = GWSTREAMFMT_NATIVE;
    const GWSTREAM *name = property_stream(field);
    if (name && name->length) {
        GWSTATUS rc = GWStreamGetTextFormat(name, &format);
        if (rc != GW_OK) {
            // Recorded here because the report quotes the rejected name, which property_set no
            // longer has at hand when it returns the code.
            Report report;
            report.code = rc;
            report.texts[0] = name;
            return record_detailed(report);
        }
    }
    GWSTATUS rc = out.alloc(GWTYPE_INT);
    if (rc == GW_OK) rc = property_put_int(out.get(), static_cast<GWINT>(format));
    return rc;
}

// Two ranges are closed: ids below 0x30011 and the identify and label block from 0x30801 to
// 0x30813. A runtime id between them, such as 0x30020, is passed to the connector. property_set
// must test its settable runtime properties before asking here, or those inside a range would be
// refused.
bool read_only(GWPROPID id) {
    if (!is_runtime_property(id)) return false;
    return (id >= GWPROP_IDENTIFYFLAGS && id <= kLastReadOnlyId) || id < kFirstConnectorRuntimeId;
}

}  // namespace

GWSTATUS property_get(Connection *c, GWPROPID id, GWFIELD field) {
    ConnectorLibrary *lib = c->library;
    // The scope covers values the runtime answers alone as well, so the connection's name, codes
    // and password are read under its lock.
    EntryScope scope(c, GWXMETHOD_GETPROPERTY);
    bool counted = true;
    bool recorded = false;
    GWSTATUS rc;
    // ConnectorName, the password and the protected password are tested ahead of the general
    // runtime range, because get_runtime has no case for them and would report an invalid
    // property.
    if (id == GWPROP_CONNECTORNAME) {
        if (lib->subConnectionProperty) {
            rc = get_connector_name(c, field);
        } else {
            recorded = true;
            rc = property_record(GWE_INVALID_PROPERTY, id);
        }
    } else if (is_password(id)) {
        rc = property_reveal_password(field);
    } else if (id == GWPROP_PROTECTEDPASSWORD) {
        // Without a stored password the caller gets an empty binary value, not null and not an
        // error.
        rc = c->protectedPassword.buffer ? property_put_stream(field, &c->protectedPassword)
                                         : property_put_text(field, nullptr, 0, GWSTREAMFMT_BLOB);
    } else if (is_runtime_property(id)) {
        rc = get_runtime(c, id, field, &counted, &recorded);
    } else {
        rc = lib->entry<GWXGETPROPERTYPROC>(GWXMETHOD_GETPROPERTY)(c->context, id, field);
    }
    if (rc == GW_OK) {
        if (counted) connection_count(c, GWXMETHOD_GETPROPERTY);
        return GW_OK;
    }
    return recorded ? rc : record_failure(rc, c);
}

GWSTATUS property_set(Connection *c, GWPROPID id, GWFIELD field) {
    // Both values are atomics and are stored without an EntryScope, so setting one does not wait
    // for a call that holds the connection's lock. It is not counted as a call either.
    if (id == GWPROP_EVENTERROR || id == GWPROP_IGNOREERROR) {
        GWINT value = 0;
        bool isNull = true;
        GWSTATUS rc = property_take_int(field, &value, &isNull);
        if (rc != GW_OK) return rc;
        (id == GWPROP_EVENTERROR ? c->eventError : c->ignoreError).store(value);
        return GW_OK;
    }
    if (id == GWPROP_CONNECTORNAME) return set_connector_name(c, field);

    GWPROPID targetId = id;
    GWFIELD target = field;
    ScopedField substitute;
    GWSTREAM protectedValue{};
    GWCONNECTION subHandle = 0;
    GWSTATUS rc = GW_OK;
    // The handle is read before the connector runs and kept for the adoption below. Zero means
    // there is nothing to adopt, but the connector still receives the original field.
    if (id & GWPROPF_CONNECTION) {
        bool isNull = true;
        property_take_connection(field, &subHandle, &isNull);  // null counts as 0
    } else if (is_password(id)) {
        // The connector sees the protected form only, in a field of its own.
        const GWSTREAM *value = property_stream(field);
        // Each step runs only if the one before succeeded. A failure falls through to the common
        // exit below, where the partly built value is wiped and the error recorded.
        rc = password_protect(value, &protectedValue);
        if (rc == GW_OK) rc = substitute.alloc(GWTYPE_BINARY);
        if (rc == GW_OK) rc = property_put_stream(substitute.get(), &protectedValue);
        target = substitute.get();
    } else if (id == GWPROP_CHARACTERSET) {
        rc = text_format_field(field, substitute);
        if (rc != GW_OK) return rc;  // recorded
        // Only the target changes; id keeps the caller's value, so the later tests on id still see
        // CharacterSet.
        targetId = GWPROP_TEXTFORMAT;
        target = substitute.get();
    } else if (read_only(id)) {
        return property_record(GWE_READ_ONLY_PROPERTY, id);
    }
    if (rc != GW_OK) {
        password_wipe(&protectedValue);
        return record_failure(rc, c);
    }

    {
        // The block ends the scope, and with it the lock, before the final wipe.
        ConnectorLibrary *lib = c->library;
        EntryScope scope(c, GWXMETHOD_SETPROPERTY);
        rc = lib->entry<GWXSETPROPERTYPROC>(GWXMETHOD_SETPROPERTY)(c->context, targetId, target);
        if (rc == GW_OK) {
            // Counted before the adoption, so a set the connector accepted counts even when taking
            // over the sub-connection then fails.
            connection_count(c, GWXMETHOD_SETPROPERTY);
            if (is_password(id)) {
                // The connection keeps the new password only once the connector has accepted it.
                // After the swap protectedValue holds the previous one, which the wipe at the end
                // erases.
                std::swap(c->protectedPassword, protectedValue);
            } else if ((id & GWPROPF_CONNECTION) && subHandle) {
                rc = adopt_sub_connection(c, subHandle);
            }
        }
        // Recorded while the scope is alive, so currentMethod still names SETPROPERTY; this also
        // covers a failed adoption.
        if (rc != GW_OK) rc = record_failure(rc, c);
    }
    password_wipe(&protectedValue);
    return rc;
}

GWSTATUS property_lookup(GWCONNECTION handle, GWPROPID id, Connection **out) {
    *out = nullptr;
    GWSTATUS rc;
    // Negative handles bypass connection_lookup, which would turn an attached one into its real
    // connection and refuse an unattached one.
    if (handle < 0) {
        rc = connection_precheck();
        if (rc == GW_OK && !pool_handle_exists(handle)) rc = GWE_INVALID_CONNECTION;
    } else {
        rc = connection_lookup(handle, out);
    }
    // Handle errors take precedence: id 0 on an unknown handle reports the handle.
    if (rc == GW_OK && id == 0) rc = GWE_INVALID_PROPERTY;
    return rc;
}

// Relies on property_lookup having succeeded: a null connection then means a valid pool handle,
// not a failed search.
GWSTATUS property_get_on(GWCONNECTION handle, Connection *c, GWPROPID id, GWFIELD field) {
    return c ? property_get(c, id, field) : pool_property_get(handle, id, field);
}

GWSTATUS property_set_on(GWCONNECTION handle, Connection *c, GWPROPID id, GWFIELD field) {
    return c ? property_set(c, id, field) : pool_property_set(handle, id, field);
}

}  // namespace gw

using namespace gw;

extern "C" {

// A zero field is checked last, after the handle and the id, and is answered without recording
// anything.
GWAPI GWSTATUS GWConnectionGetProperty(GWCONNECTION handle, GWPROPID id, GWFIELD field) {
    Connection *c;
    GWSTATUS rc = property_lookup(handle, id, &c);
    if (rc != GW_OK) return rc;
    if (field == 0) return GWE_INVALID_FIELD;
    return property_get_on(handle, c, id, field);
}

GWAPI GWSTATUS GWConnectionSetProperty(GWCONNECTION handle, GWPROPID id, GWFIELD field) {
    Connection *c;
    GWSTATUS rc = property_lookup(handle, id, &c);
    if (rc != GW_OK) return rc;
    if (field == 0) return GWE_INVALID_FIELD;
    return property_set_on(handle, c, id, field);
}

}  // extern "C"
