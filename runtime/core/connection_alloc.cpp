// GWConnectionAlloc, GWConnectionCopy and GWConnectionFree.
#include <string>

#include "common/codes.h"
#include "core/activity.h"
#include "core/connection_ops.h"
#include "core/connector_library.h"
#include "core/global.h"
#include "core/password.h"
#include "core/pool.h"
#include "core/property_value.h"
#include "core/status.h"
#include "data/stream.h"

namespace gw {
namespace {

constexpr GWPROPID kRuntimeIdBits = 0x30000;
constexpr GWPROPID kIdMask = 0xFFFFFF;  // the top byte selects an activity slot
constexpr uint32_t kTopByte = 0xFF000000u;  // of the allocation flags

// Records a failure to load a connector library: 12559 and 12560 name the
// library, the rest is recorded as it stands.
GWSTATUS record_load_failure(GWSTATUS rc, const std::string &name) {
    if (rc != GWE_CONNECTOR_LOAD && rc != GWE_CONNECTOR_INVALID) return record_failure(rc);
    GWSTREAM text{};
    text.length = static_cast<uint32_t>(name.size());
    text.format = GWSTREAMFMT_NATIVE;
    text.buffer = const_cast<char *>(name.empty() ? stream_empty_value() : name.data());
    text.flags = kStreamBorrowed;
    Report report;
    report.code = rc;
    report.texts[0] = &text;
    return record_detailed(report);
}

// Carries one property of the library's table from a connection to its
// copy: the password in its protected form, connection-valued properties
// as handles, everything else as text.
GWSTATUS copy_property(Connection *source, Connection *copy, const GWXPROPDEF &def) {
    ScopedField field;
    if ((def.id & kIdMask) == GWPROP_PASSWORD) {
        if (!source->protectedPassword.buffer || !source->protectedPassword.length) return GW_OK;
        GWSTATUS rc = field.alloc(GWTYPE_BINARY);
        if (rc == GW_OK) rc = property_put_stream(field.get(), &source->protectedPassword);
        return rc == GW_OK ? property_set(copy, def.id, field.get()) : rc;
    }
    GWSTATUS rc = field.alloc((def.id & GWPROPF_CONNECTION) ? GWTYPE_CONNECTION : GWTYPE_TEXT);
    if (rc == GW_OK) rc = property_get(source, def.id, field.get());
    if (rc == GW_OK) rc = property_set(copy, def.id, field.get());
    return rc;
}

GWSTATUS copy_connection(Connection *source, Connection **out) {
    GlobalState *s = state();
    ConnectorLibrary *lib = source->library;
    // Library lock before the source's lock: the order every creation takes.
    LockGuard libraryGuard(s->libraryLock);
    LockGuard sourceGuard(source->lockInUse.load(std::memory_order_acquire));
    Connection *copy = nullptr;
    GWSTATUS rc = connection_create(lib, source->allocationFlags, &source->name, true, &copy);
    if (rc != GW_OK) return rc;
    if (const GWXPROPDEF *p = lib->identify->properties) {
        for (; p->id && rc == GW_OK; ++p) {
            // Runtime ids in a connector's table are the runtime's to keep.
            if ((p->flags & GWPROPF_NOCOPY) || (p->id & kRuntimeIdBits) == kRuntimeIdBits)
                continue;
            rc = copy_property(source, copy, *p);
        }
    }
    if (rc == GW_OK) rc = GWStreamCopy(&copy->name, &source->name);
    if (rc == GW_OK) rc = GWStreamCopy(&copy->protectedPassword, &source->protectedPassword);
    if (rc != GW_OK) {
        connection_destroy(copy);
        return rc;
    }
    *out = copy;
    return GW_OK;
}

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWConnectionAlloc(GWCONNECTION *out, const GWSTREAM *name, uint32_t flags) {
    if (!out) return GWE_NO_RETURN;
    *out = 0;
    if (!session()) return GWE_NO_SESSION;
    if (GWSTATUS stop = activity_stop_request()) return stop;
    std::string native;
    ConnectorLibrary *lib = nullptr;
    GWSTATUS rc = library_load(name, kAnyConnectorKind, false, &lib, &native);
    if (rc != GW_OK) {
        record_load_failure(rc, native);
        return rc;
    }
    // A pooling request (top byte 0xFE) gets a pool handle unless the pool
    // has nothing to offer; then it is an ordinary connection.
    if ((flags & kTopByte) == GWCONNF_POOLED && pool_enabled()) {
        GWCONNECTION pooled = 0;
        rc = pool_request(lib, native, flags, &pooled);
        if (rc != GW_OK) return record_failure(rc);
        if (pooled) {
            *out = pooled;
            return GW_OK;
        }
    }
    GWSTREAM nameText{};
    rc = GWStreamSet(&nameText, GWSTREAMFMT_NATIVE, native.data(),
                     static_cast<uint32_t>(native.size()));
    if (rc != GW_OK) {
        GWStreamFreeBuffer(&nameText);
        record_failure(rc);
        return rc;
    }
    Connection *c = nullptr;
    rc = connection_create(lib, flags, &nameText, false, &c);
    GWStreamFreeBuffer(&nameText);
    if (rc != GW_OK) return rc;  // recorded by connection_create
    *out = c->handle;
    return GW_OK;
}

GWAPI GWSTATUS GWConnectionCopy(GWCONNECTION *out, GWCONNECTION source) {
    if (!out) return GWE_NO_RETURN;
    *out = 0;
    Connection *src;
    GWSTATUS rc = connection_lookup(source, &src);
    if (rc == GWE_INVALID_CONNECTION) return GW_OK;
    if (rc != GW_OK) return rc;
    Connection *copy = nullptr;
    rc = copy_connection(src, &copy);
    if (rc != GW_OK) return rc;
    *out = copy->handle;
    return GW_OK;
}

GWAPI GWSTATUS GWConnectionFree(GWCONNECTION handle) {
    if (handle < 0) {
        // A pool handle is detached first: its real connection goes back to
        // the pool, or is disconnected and freed when the pool keeps none.
        if (connection_precheck(false) == GW_OK) pool_release(handle);
        return GW_OK;
    }
    Connection *c;
    if (connection_lookup(handle, &c, false) == GW_OK) connection_destroy(c);
    return GW_OK;
}

}  // extern "C"
