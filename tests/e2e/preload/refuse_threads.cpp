// Loaded with LD_PRELOAD: the Nth thread the program asks for (KAX_REFUSE_THREAD=N) is
// refused with EAGAIN, as at a process's limit; every other one is made.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int refused_call() {
    const char* n = std::getenv("KAX_REFUSE_THREAD");
    return n != nullptr ? std::atoi(n) : 0;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    static std::atomic<int> calls{0};
    static const int refused = refused_call();
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (++calls == refused) return EAGAIN;
    return real(thread, attributes, start, argument);
}
