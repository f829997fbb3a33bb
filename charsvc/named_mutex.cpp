#include "named_mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace xs {

// The creator initialises the mutex and only then publishes `ready`; an
// opener that comes first waits for it.
struct NamedMutex::Shared {
    std::atomic<uint32_t> ready;
    pthread_mutex_t mutex;
};

namespace {

constexpr uint32_t kReady = 0x58535458;  // "XTSX"
constexpr int kReadyPatience = 2000;     // milliseconds an opener waits for the creator

bool init_mutex(pthread_mutex_t *mutex) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    const bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

void sleep_a_millisecond() {
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
}

}  // namespace

Status NamedMutex::open(const std::string &name) {
    close();
    const std::string object = "/" + name;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Status status = open_once(object);
        if (status != kStaleObject) return status;
        // Its creator ended before making it usable: start it afresh.
        shm_unlink(object.c_str());
    }
    return kMutexCreate;
}

Status NamedMutex::open_once(const std::string &object) {
    bool creator = true;
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        creator = false;
        fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
    if (fd < 0) return kMutexCreate;
    if (creator) {
        fchmod(fd, 0666);  // the umask must not keep other users' processes out
        if (ftruncate(fd, sizeof(Shared)) != 0) {
            ::close(fd);
            shm_unlink(object.c_str());
            return kMutexCreate;
        }
    } else {
        // The creator may not have sized the object yet.
        struct stat st;
        int waited = 0;
        while (fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(Shared)) &&
               waited < kReadyPatience) {
            sleep_a_millisecond();
            ++waited;
        }
        if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Shared))) {
            ::close(fd);
            return kStaleObject;
        }
    }
    void *view = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) return kMutexCreate;
    Shared *shared = static_cast<Shared *>(view);
    if (creator) {
        if (!init_mutex(&shared->mutex)) {
            munmap(view, sizeof(Shared));
            shm_unlink(object.c_str());
            return kMutexCreate;
        }
        shared->ready.store(kReady, std::memory_order_release);
    } else {
        int waited = 0;
        while (shared->ready.load(std::memory_order_acquire) != kReady && waited < kReadyPatience) {
            sleep_a_millisecond();
            ++waited;
        }
        if (shared->ready.load(std::memory_order_acquire) != kReady) {
            munmap(view, sizeof(Shared));
            return kStaleObject;
        }
    }
    shared_ = shared;
    return kOk;
}

Status NamedMutex::lock() {
    if (!shared_) return kMutex;
    const int rc = pthread_mutex_lock(&shared_->mutex);
    if (rc == 0) return kOk;
    if (rc == EOWNERDEAD) {
        // The holder ended inside the protocol; what it guarded is re-checked
        // by whoever takes the mutex next, so the mutex is made usable again.
        if (pthread_mutex_consistent(&shared_->mutex) == 0) return kOk;
        pthread_mutex_unlock(&shared_->mutex);
    }
    return kMutex;
}

Status NamedMutex::unlock() {
    if (!shared_) return kMutex;
    return pthread_mutex_unlock(&shared_->mutex) == 0 ? kOk : kMutex;
}

void NamedMutex::close() {
    if (shared_) munmap(shared_, sizeof(Shared));
    shared_ = nullptr;
}

}  // namespace xs
