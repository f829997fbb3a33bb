/*
 * libusetrack.so: a Java VM agent that records which methods of chosen
 * classes a program calls, each once, in order of first use.
 *
 * Configuration comes from the environment when the VM loads the agent:
 *   usetrack_output   file the records are appended to
 *   usetrack_include  substring a class name must contain to be tracked
 *   usetrack_exclude  optional substring that keeps a class out
 * Class names are in the VM's internal form ("java/lang/String").
 *
 * Output: for each tracked method at its first entry, "class#method#signature "
 * (the last character a blank), records one after another on one line.
 *
 * Entry points: JVM_OnLoad for a VM with the version 1 profiler interface
 * (jvmpi.h), Agent_OnLoad for a JVMTI VM (java -agentpath:.../libusetrack.so).
 * The table operations below are exported too; each takes the agent's lock.
 */
#ifndef USETRACK_H
#define USETRACK_H

#include "jvmpi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Profiler interface entry point: -1 when the VM has no profiler interface
 * of version 1, otherwise 0 (the agent may still be inactive). */
JNIEXPORT jint JNICALL JVM_OnLoad(JavaVM *vm, char *options, void *reserved);

/* The profiler interface event handler. */
JNIEXPORT void JNICALL notifyEvent(JVMPI_Event *event);

/* Appends a copy of the class name to the class table; answers its class
 * index, or -1 when the name is NULL or memory runs out. */
JNIEXPORT jint JNICALL addClassref(const char *class_name);

/* Inserts a method record at its sorted place; answers 0, or -1 when a name
 * is NULL, the class index is not in the class table, or memory runs out. */
JNIEXPORT jint JNICALL addMethodref(jvmpi_method_id method_id, const char *name,
                                    const char *signature, jint class_index);

/* First entry of a method: writes its record and forgets it.  Answers 1 when
 * a record was written, 0 when the identifier is not in the table or the
 * output is closed. */
JNIEXPORT jint JNICALL addMethodID(jvmpi_method_id method_id);

#ifdef __cplusplus
}
#endif

#endif /* USETRACK_H */
