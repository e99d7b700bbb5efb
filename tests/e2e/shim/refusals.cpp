// Loaded into a program under test with LD_PRELOAD: refuses what the environment names, as a
// machine out of descriptors or threads would.
//   REFUSE_PIPES=1          pipe() and pipe2() fail with EMFILE
//   REFUSE_THREADS_FROM=n   the n-th pthread_create() and every later one fail with EAGAIN
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

bool pipes_refused() {
    const char* value = std::getenv("REFUSE_PIPES");
    return value != nullptr && value[0] == '1';
}

// 0: every thread is created.
long first_refused_thread() {
    const char* value = std::getenv("REFUSE_THREADS_FROM");
    return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

std::atomic<long> threads_asked{0};

}  // namespace

extern "C" {

int pipe(int fds[2]) {
    if (pipes_refused()) {
        errno = EMFILE;
        return -1;
    }
    using Real = int (*)(int*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pipe"));
    return real(fds);
}

int pipe2(int fds[2], int flags) {
    if (pipes_refused()) {
        errno = EMFILE;
        return -1;
    }
    using Real = int (*)(int*, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pipe2"));
    return real(fds, flags);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
    const long first = first_refused_thread();
    if (first > 0 && ++threads_asked >= first) return EAGAIN;
    using Real = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attr, start, arg);
}

}  // extern "C"
