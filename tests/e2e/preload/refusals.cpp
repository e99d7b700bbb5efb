// Loaded with LD_PRELOAD: refuses what the environment names, as a process at its limits
// would be refused.
//   KAX_REFUSE_THREAD=N        the Nth thread the program asks for fails with EAGAIN
//   KAX_REFUSE_THREADS_FROM=N  the Nth and every later one fail with EAGAIN
//   KAX_REFUSE_PIPES=1         pipe() and pipe2() fail with EMFILE
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using Pipe = int (*)(int*);
using Pipe2 = int (*)(int*, int);

int number_in(const char* name) {
    const char* n = std::getenv(name);
    return n != nullptr ? std::atoi(n) : 0;
}

bool refuse_pipe() {
    static const bool refused = number_in("KAX_REFUSE_PIPES") != 0;
    if (refused) errno = EMFILE;
    return refused;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    static std::atomic<int> calls{0};
    static const int refused = number_in("KAX_REFUSE_THREAD");
    static const int refused_from = number_in("KAX_REFUSE_THREADS_FROM");
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const int call = ++calls;
    if (call == refused || (refused_from > 0 && call >= refused_from)) return EAGAIN;
    return real(thread, attributes, start, argument);
}

extern "C" int pipe(int fds[2]) {
    static const auto real = reinterpret_cast<Pipe>(dlsym(RTLD_NEXT, "pipe"));
    return refuse_pipe() ? -1 : real(fds);
}

extern "C" int pipe2(int fds[2], int flags) {
    static const auto real = reinterpret_cast<Pipe2>(dlsym(RTLD_NEXT, "pipe2"));
    return refuse_pipe() ? -1 : real(fds, flags);
}
