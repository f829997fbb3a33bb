// The agent on a JVMTI VM (java -agentpath:.../libusetrack.so).
//
// The profiler interface the agent is written against is gone from today's
// VMs, so this bridge produces its events: a prepared class that the filter
// tracks becomes a class load event listing its methods, and the first entry
// of one of those methods becomes a method entry event.  Entries are seen
// through a breakpoint at each tracked method's first instruction, cleared
// at its first hit: untracked methods never stop, and a tracked method runs
// at full speed (compiled as usual) once it has been recorded.  The VM-wide
// method entry event is never enabled, since it keeps every method of the
// VM in the interpreter.
//
// JVMTI method identifiers are pointers; each tracked method gets a 32-bit
// number from a counter, which is what the tables hold.
#include <jvmti.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "filter.h"
#include "recorder.h"
#include "usetrack.h"

namespace {

constexpr jint kModifierNative = 0x0100;
constexpr jint kModifierAbstract = 0x0400;

// Numbers handed to tracked methods.  Entries stay after the first hit, so
// a class that is offered twice (by the start-up sweep and by its own event)
// is recognised and handled once.
struct MethodNumbers {
    std::mutex lock;
    std::unordered_map<jmethodID, jvmpi_method_id> ids;
    jvmpi_method_id next = 1;
};

MethodNumbers &numbers() {
    static MethodNumbers *n = new MethodNumbers;  // outlives late events at exit
    return *n;
}

// Gives every method of a class its number; false when the class has been
// handled already or the numbers are used up.
bool number_methods(const jmethodID *methods, jint count, std::vector<jvmpi_method_id> &ids) {
    MethodNumbers &n = numbers();
    std::lock_guard<std::mutex> guard(n.lock);
    if (count > 0 && n.ids.count(methods[0]) != 0)
        return false;
    if (static_cast<uint64_t>(n.next) + static_cast<uint64_t>(count) > UINT32_MAX)
        return false;
    for (jint i = 0; i < count; ++i) {
        ids.push_back(n.next);
        n.ids.emplace(methods[i], n.next++);
    }
    return true;
}

bool number_of(jmethodID method, jvmpi_method_id &id) {
    MethodNumbers &n = numbers();
    std::lock_guard<std::mutex> guard(n.lock);
    auto it = n.ids.find(method);
    if (it == n.ids.end())
        return false;
    id = it->second;
    return true;
}

struct JvmtiText {
    jvmtiEnv *jvmti;
    char *text = nullptr;
    explicit JvmtiText(jvmtiEnv *env) : jvmti(env) {}
    ~JvmtiText() {
        if (text != nullptr)
            jvmti->Deallocate(reinterpret_cast<unsigned char *>(text));
    }
    JvmtiText(const JvmtiText &) = delete;
    JvmtiText &operator=(const JvmtiText &) = delete;
};

bool has_bytecode(jvmtiEnv *jvmti, jmethodID method) {
    jint modifiers = 0;
    if (jvmti->GetMethodModifiers(method, &modifiers) != JVMTI_ERROR_NONE)
        return false;
    return (modifiers & (kModifierNative | kModifierAbstract)) == 0;
}

// Offers a prepared class to the agent: a class load event with its methods,
// then a breakpoint at the start of each tracked method that has code.
void offer_class(jvmtiEnv *jvmti, jclass klass) {
    JvmtiText signature(jvmti);
    if (jvmti->GetClassSignature(klass, &signature.text, nullptr) != JVMTI_ERROR_NONE)
        return;
    std::string name = usetrack::class_name_from_signature(signature.text);
    if (!usetrack::tracks(name.c_str()))
        return;

    jint count = 0;
    jmethodID *methods = nullptr;
    if (jvmti->GetClassMethods(klass, &count, &methods) != JVMTI_ERROR_NONE)
        return;
    std::vector<jvmpi_method_id> ids;
    if (number_methods(methods, count, ids)) {
        std::vector<char *> texts;  // names and signatures, given back below
        std::vector<JVMPI_Method> listed;
        for (jint i = 0; i < count; ++i) {
            char *method_name = nullptr;
            char *method_signature = nullptr;
            if (jvmti->GetMethodName(methods[i], &method_name, &method_signature, nullptr) !=
                JVMTI_ERROR_NONE)
                continue;
            texts.push_back(method_name);
            texts.push_back(method_signature);
            listed.push_back(JVMPI_Method{method_name, method_signature, ids[static_cast<size_t>(i)]});
        }

        JVMPI_Event event;
        std::memset(&event, 0, sizeof event);
        event.event_type = JVMPI_EVENT_CLASS_LOAD;
        event.u.class_load.class_name = name.c_str();
        event.u.class_load.num_methods = static_cast<jint>(listed.size());
        event.u.class_load.methods = listed.data();
        notifyEvent(&event);
        for (char *text : texts)
            jvmti->Deallocate(reinterpret_cast<unsigned char *>(text));

        for (jint i = 0; i < count; ++i) {
            jlocation start = 0;
            jlocation end = 0;
            if (has_bytecode(jvmti, methods[i]) &&
                jvmti->GetMethodLocation(methods[i], &start, &end) == JVMTI_ERROR_NONE)
                jvmti->SetBreakpoint(methods[i], start);
        }
    }
    jvmti->Deallocate(reinterpret_cast<unsigned char *>(methods));
}

void JNICALL on_class_prepare(jvmtiEnv *jvmti, JNIEnv *, jthread, jclass klass) {
    // Breakpoints can be set only once the VM is live; classes prepared
    // before that are offered by the sweep at VM init.
    jvmtiPhase phase;
    if (jvmti->GetPhase(&phase) != JVMTI_ERROR_NONE || phase != JVMTI_PHASE_LIVE)
        return;
    try {
        offer_class(jvmti, klass);
    } catch (const std::bad_alloc &) {
        // The class goes untracked; nothing may unwind into the VM.
    }
}

void JNICALL on_vm_init(jvmtiEnv *jvmti, JNIEnv *jni, jthread) {
    jint count = 0;
    jclass *classes = nullptr;
    if (jvmti->GetLoadedClasses(&count, &classes) != JVMTI_ERROR_NONE)
        return;
    for (jint i = 0; i < count; ++i) {
        jint status = 0;
        if (jvmti->GetClassStatus(classes[i], &status) == JVMTI_ERROR_NONE &&
            (status & JVMTI_CLASS_STATUS_PREPARED) != 0 &&
            (status & (JVMTI_CLASS_STATUS_ARRAY | JVMTI_CLASS_STATUS_PRIMITIVE)) == 0) {
            try {
                offer_class(jvmti, classes[i]);
            } catch (const std::bad_alloc &) {
            }
        }
        jni->DeleteLocalRef(classes[i]);
    }
    jvmti->Deallocate(reinterpret_cast<unsigned char *>(classes));
}

void JNICALL on_breakpoint(jvmtiEnv *jvmti, JNIEnv *, jthread, jmethodID method,
                           jlocation location) {
    jvmpi_method_id id = 0;
    if (number_of(method, id)) {
        JVMPI_Event event;
        std::memset(&event, 0, sizeof event);
        event.event_type = JVMPI_EVENT_METHOD_ENTRY;
        event.u.method.method_id = id;
        notifyEvent(&event);
    }
    // Another thread may have cleared it already; that answer is harmless.
    jvmti->ClearBreakpoint(method, location);
}

void JNICALL on_vm_death(jvmtiEnv *, JNIEnv *) {
    JVMPI_Event event;
    std::memset(&event, 0, sizeof event);
    event.event_type = JVMPI_EVENT_JVM_SHUT_DOWN;
    notifyEvent(&event);
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM *vm, char * /*options*/, void * /*reserved*/) {
    jvmtiEnv *jvmti = nullptr;
    if (vm == nullptr ||
        vm->GetEnv(reinterpret_cast<void **>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK ||
        jvmti == nullptr)
        return JNI_ERR;
    if (!usetrack::activate(usetrack::settings_from_environment()))
        return JNI_OK;  // loaded but inactive, as with the profiler interface

    jvmtiCapabilities capabilities;
    std::memset(&capabilities, 0, sizeof capabilities);
    capabilities.can_generate_breakpoint_events = 1;
    if (jvmti->AddCapabilities(&capabilities) != JVMTI_ERROR_NONE)
        return JNI_ERR;

    jvmtiEventCallbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    callbacks.VMInit = on_vm_init;
    callbacks.ClassPrepare = on_class_prepare;
    callbacks.Breakpoint = on_breakpoint;
    callbacks.VMDeath = on_vm_death;
    if (jvmti->SetEventCallbacks(&callbacks, static_cast<jint>(sizeof callbacks)) != JVMTI_ERROR_NONE)
        return JNI_ERR;
    for (jvmtiEvent event : {JVMTI_EVENT_VM_INIT, JVMTI_EVENT_CLASS_PREPARE, JVMTI_EVENT_BREAKPOINT,
                             JVMTI_EVENT_VM_DEATH}) {
        if (jvmti->SetEventNotificationMode(JVMTI_ENABLE, event, nullptr) != JVMTI_ERROR_NONE)
            return JNI_ERR;
    }
    return JNI_OK;
}
