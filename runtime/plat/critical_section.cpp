// Critical sections: re-entrant locks local to the process (a recursive
// pthread mutex kept in the record).
#include <pthread.h>

#include <cstdlib>

#include "common/codes.h"

namespace gw {
namespace {

// Null also for a section whose init failed or that was closed, so wait and release then answer 0.
pthread_mutex_t *mutex_of(const GWCRITSEC *section) {
    return section ? static_cast<pthread_mutex_t *>(section->impl) : nullptr;
}

bool init_recursive(pthread_mutex_t *mutex) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    const bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                    pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

}  // namespace
}  // namespace gw

using namespace gw;

extern "C" {

GWAPI GWSTATUS GWProcCritSecInit(GWCRITSEC *section) {
    if (!section) return GWE_CRITSEC;
    // Cleared first, so that a failed init leaves a record that holds no mutex.
    section->impl = nullptr;
    auto *mutex = static_cast<pthread_mutex_t *>(std::malloc(sizeof(pthread_mutex_t)));
    if (!mutex) return GWE_CRITSEC;
    if (!init_recursive(mutex)) {
        std::free(mutex);
        return GWE_CRITSEC;
    }
    section->impl = mutex;
    return GW_OK;
}

// Blocks until the lock is free. The owner may wait again, but must release as often as it waited:
// two waits need two releases.
GWAPI int GWProcCritSecWait(GWCRITSEC *section) {
    pthread_mutex_t *mutex = mutex_of(section);
    return mutex && pthread_mutex_lock(mutex) == 0 ? 1 : 0;
}

// A recursive mutex knows its owner, so a thread that does not hold it gets 0.
GWAPI int GWProcCritSecRelease(GWCRITSEC *section) {
    pthread_mutex_t *mutex = mutex_of(section);
    return mutex && pthread_mutex_unlock(mutex) == 0 ? 1 : 0;
}

GWAPI GWSTATUS GWProcCritSecClose(GWCRITSEC *section) {
    pthread_mutex_t *mutex = mutex_of(section);
    if (mutex) {
        // No thread may hold or wait for the section now, as its memory is freed next.
        pthread_mutex_destroy(mutex);
        std::free(mutex);
        // Makes a second close do nothing instead of freeing twice.
        section->impl = nullptr;
    }
    return GW_OK;
}

}  // extern "C"
