// The runtime's global state: created by the first GWSystemInit, destroyed
// by the matching last GWSystemTerm.
#include <cstring>
#include <new>

#include "common/codes.h"
#include "core/global.h"
#include "core/status.h"
#include "data/data_report.h"
#include "data/data_state.h"
#include "data/datetime_settings.h"
#include "data/field_store.h"
#include "data/fieldlist_store.h"
#include "data/translate.h"

using namespace gw;

namespace {

// The data layer raises its messages with arguments through this.
void record_data_report(GWSTATUS code, GWINT arg1, GWINT arg2, const GWSTREAM *text1) {
    Report report;
    report.code = code;
    report.args[0] = arg1;
    report.args[1] = arg2;
    report.texts[0] = text1;
    record_detailed(report);
}

void destroy_state(GlobalState *s) {
    lock_destroy(s->mainLock);
    delete s;
}

}  // namespace

extern "C" {

GWAPI GWSTATUS GWSystemInit(uint32_t flags) {
    std::lock_guard<std::recursive_mutex> lifecycle(lifecycle_mutex());
    if (GlobalState *s = state()) {
        LockGuard guard(s->mainLock);
        ++s->systemRefs;
        return GW_OK;
    }
    GlobalState *s = new (std::nothrow) GlobalState;
    if (!s) return GWE_MEMORY;
    s->systemFlags = flags;
    s->singleThreaded = (flags & GWSYSF_SINGLETHREADED) != 0;
    if (!s->singleThreaded) {
        GWSTATUS rc = lock_create(&s->mainLock);
        if (rc != GW_OK) {
            delete s;
            return rc;
        }
    }
    // Text translation, then the field and fieldlist stores, then the
    // datetime settings, each undone by the last GWSystemTerm in reverse.
    GWSTATUS rc = translation_start(s->singleThreaded);
    if (rc != GW_OK) {
        destroy_state(s);
        return rc;
    }
    rc = field_store_start(s->singleThreaded);
    if (rc != GW_OK) {
        translation_stop();
        destroy_state(s);
        return rc;
    }
    fieldlist_store_start(s->singleThreaded);
    datetime_settings_start();
    data_layer_start(s->singleThreaded);
    data_set_report_hook(record_data_report);
    g_state.store(s, std::memory_order_release);
    LockGuard guard(s->mainLock);
    s->systemRefs = 1;
    return GW_OK;
}

GWAPI GWSTATUS GWSystemTerm(void) {
    std::lock_guard<std::recursive_mutex> lifecycle(lifecycle_mutex());
    GlobalState *s = state();
    if (!s) return GW_OK;
    lock_enter(s->mainLock);
    // The open session holds a reference of its own; an unmatched
    // GWSystemTerm must not free the state under it.
    if (s->systemRefs == 1 && s->sessionRefs > 0) {
        lock_leave(s->mainLock);
        return GW_OK;
    }
    if (s->systemRefs > 1) {
        --s->systemRefs;
        lock_leave(s->mainLock);
        return GW_OK;
    }
    g_state.store(nullptr, std::memory_order_release);
    data_set_report_hook(nullptr);
    data_layer_stop();
    datetime_settings_stop();
    // The fieldlist store stops before the field store: freeing the lists
    // releases the fields they hold.
    fieldlist_store_stop();
    field_store_stop();
    translation_stop();
    lock_leave(s->mainLock);
    destroy_state(s);
    return GW_OK;
}

GWAPI GWSTATUS GWSystemSetFlag(uint32_t flags, int on) {
    GlobalState *s = state();
    if (!s) return GWE_INTERNAL;
    LockGuard guard(s->mainLock);
    if (on) s->systemFlags |= flags;
    else s->systemFlags &= ~flags;
    return GW_OK;
}

GWAPI int GWSystemGetFlag(uint32_t flags) {
    GlobalState *s = state();
    return (s && (s->systemFlags & flags)) ? 1 : 0;
}

GWAPI GWSTATUS GWAPIGetVersion(void *buffer, uint32_t length) {
    unsigned char record[GWVERSION_SIZE] = {};
    auto put32 = [&record](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) record[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 2);
    put32(4, 3);
    put32(8, 1);
    std::memcpy(record + 12, "100208", 6);
    put32(40, GWAPI_INTERFACE_VERSION);
    if (buffer) std::memcpy(buffer, record, length < GWVERSION_SIZE ? length : GWVERSION_SIZE);
    return GW_OK;
}

}  // extern "C"
