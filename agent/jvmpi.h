/*
 * The VM profiler interface, version 1, as far as the usage agent uses it.
 *
 * No JVM shipped today offers this interface; the agent keeps it as its
 * event model, the test host in ext/jvmpi plays a VM that hands it out, and
 * the JVMTI bridge (jvmti_bridge.cpp) feeds it from a real JVM.
 *
 * A profiler library exports JVM_OnLoad(JavaVM *, char *options, void *).
 * There it asks JavaVM::GetEnv for JVMPI_VERSION_1 and receives a
 * JVMPI_Interface, stores its own event handler in NotifyEvent and enables
 * the events it wants one by one.  The VM then calls NotifyEvent, possibly
 * on several threads at once, for each enabled event.
 *
 * Method identifiers are 32 bits wide, as they were on the VMs that offered
 * this interface.
 */
#ifndef USETRACK_JVMPI_H
#define USETRACK_JVMPI_H

#include <jni.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define JVMPI_VERSION_1 ((jint)0x10000001)

/* Answers of EnableEvent and DisableEvent. */
#define JVMPI_SUCCESS 0
#define JVMPI_NOT_AVAILABLE 1
#define JVMPI_FAIL (-1)

/* Event types this header describes. */
#define JVMPI_EVENT_METHOD_ENTRY 1
#define JVMPI_EVENT_CLASS_LOAD 42
#define JVMPI_EVENT_JVM_SHUT_DOWN 47

typedef uint32_t jvmpi_method_id;

/* One method of a loaded class. */
typedef struct {
    const char *method_name;      /* e.g. "toString" */
    const char *method_signature; /* e.g. "()Ljava/lang/String;" */
    jvmpi_method_id method_id;
} JVMPI_Method;

typedef struct {
    jint event_type;
    JNIEnv *env_id; /* the thread the event happens on */
    union {
        /* JVMPI_EVENT_CLASS_LOAD */
        struct {
            const char *class_name;  /* internal form: "java/lang/String" */
            const char *source_name; /* may be NULL */
            jint num_methods;
            JVMPI_Method *methods;
        } class_load;
        /* JVMPI_EVENT_METHOD_ENTRY */
        struct {
            jvmpi_method_id method_id;
        } method;
    } u;
} JVMPI_Event;

typedef struct JVMPI_Interface {
    jint version;
    /* Set by the profiler: called by the VM for every enabled event. */
    void (*NotifyEvent)(JVMPI_Event *event);
    /* Called by the profiler; answer JVMPI_SUCCESS or an error. */
    jint (*EnableEvent)(jint event_type, void *arg);
    jint (*DisableEvent)(jint event_type, void *arg);
} JVMPI_Interface;

#ifdef __cplusplus
}
#endif

#endif /* USETRACK_JVMPI_H */
