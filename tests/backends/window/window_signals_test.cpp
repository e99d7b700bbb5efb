#include "backends/window/window_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>

namespace kax {
namespace {

sigset_t current_mask() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return mask;
}

// The window's signals are the program's own only while it plays: once it has gone, the
// thread's mask is the one it found (a library or a test that goes on hears them again).
TEST(WindowSignals, GiveTheMaskFoundBack) {
    sigset_t before = current_mask();
    sigaddset(&before, SIGUSR2);  // one blocked already stays blocked
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    {
        WindowSignals signals;
        const sigset_t during = current_mask();
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
            EXPECT_TRUE(sigismember(&during, sig)) << sig;
        }
    }
    const sigset_t after = current_mask();
    for (int sig = 1; sig < SIGRTMAX; ++sig) {
        EXPECT_EQ(sigismember(&after, sig), sigismember(&before, sig)) << sig;
    }
    sigdelset(&before, SIGUSR2);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
}  // namespace kax
