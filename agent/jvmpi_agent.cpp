// The agent's entry point for a VM with the version 1 profiler interface,
// its event handler and the exported table operations.
#include "usetrack.h"

#include "recorder.h"

namespace {

// The events the agent needs, enabled in this order.
constexpr jint kEvents[] = {JVMPI_EVENT_CLASS_LOAD, JVMPI_EVENT_METHOD_ENTRY,
                            JVMPI_EVENT_JVM_SHUT_DOWN};

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JVM_OnLoad(JavaVM *vm, char * /*options*/, void * /*reserved*/) {
    void *env = nullptr;
    if (vm == nullptr || vm->GetEnv(&env, JVMPI_VERSION_1) != JNI_OK || env == nullptr)
        return -1;
    auto *jvmpi = static_cast<JVMPI_Interface *>(env);
    // An agent that stays inactive still answers 0, but it installs no handler and enables no
    // event.
    if (!usetrack::activate(usetrack::settings_from_environment()))
        return 0;
    // The handler must be in place before the first EnableEvent, because the VM may deliver an
    // event on another thread as soon as it is enabled.
    jvmpi->NotifyEvent = notifyEvent;
    for (jint event : kEvents)
        jvmpi->EnableEvent(event, nullptr);
    return 0;
}

// The JVMTI bridge calls this too, with events it builds on its own stack, so both kinds of VM
// reach the recorder by the same path.
JNIEXPORT void JNICALL notifyEvent(JVMPI_Event *event) {
    if (event == nullptr)
        return;
    switch (event->event_type) {
    case JVMPI_EVENT_METHOD_ENTRY:
        usetrack::on_method_entry(event->u.method.method_id);
        break;
    case JVMPI_EVENT_CLASS_LOAD:
        usetrack::on_class_load(event->u.class_load.class_name, event->u.class_load.methods,
                                event->u.class_load.num_methods);
        break;
    case JVMPI_EVENT_JVM_SHUT_DOWN:
        usetrack::on_shutdown();
        break;
    default:
        break;
    }
}

// Unlike a class load event, this passes neither the filter nor the active check, so any non-null
// name gets an index.
JNIEXPORT jint JNICALL addClassref(const char *class_name) {
    return usetrack::add_class(class_name);
}

JNIEXPORT jint JNICALL addMethodref(jvmpi_method_id method_id, const char *name,
                                    const char *signature, jint class_index) {
    return usetrack::add_method(method_id, name, signature, class_index);
}

// Takes the same path as a method entry event, so a call for an identifier uses up its record.
JNIEXPORT jint JNICALL addMethodID(jvmpi_method_id method_id) {
    return usetrack::on_method_entry(method_id) ? 1 : 0;
}

}  // extern "C"
