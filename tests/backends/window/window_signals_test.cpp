#include "backends/window/window_signals.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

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

// While the window starts, an ending signal or SIGINT ends the process at once with 128 + n,
// and the time limit ends it through its report; each in a process of its own.
TEST(WindowSignals, TheStartUpsGuardEndsTheProcess) {
    constexpr int overdue_status = 7;
    const struct {
        int signal;  // 0: none, the limit passes
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}, {0, overdue_status}};
    for (const auto& c : cases) {
        const pid_t child = ::fork();
        if (child == 0) {
            WindowSignals signals;
            const auto limit =
                c.signal != 0 ? std::chrono::seconds(10) : std::chrono::milliseconds(20);
            signals.guard_start_up(std::chrono::duration_cast<std::chrono::milliseconds>(limit),
                                   [] { std::_Exit(overdue_status); });
            if (c.signal != 0) ::kill(::getpid(), c.signal);
            for (;;) ::pause();  // a window system that never answers
        }
        int raw = 0;
        ASSERT_EQ(::waitpid(child, &raw, 0), child);
        ASSERT_TRUE(WIFEXITED(raw)) << c.signal;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.signal;
    }
}

// A signal that comes once the start is over waits for the game's own handling of it.
TEST(WindowSignals, ASignalAfterTheStartWaitsForTheGame) {
    WindowSignals signals;
    ASSERT_TRUE(signals.guard_start_up(std::chrono::seconds(10), [] { std::abort(); }));
    signals.end_start_up();
    ::kill(::getpid(), SIGTERM);
    std::atomic<int> heard{0};
    signals.start([] {}, [&](int sig) { heard = sig; });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (heard == 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    signals.stop();
    EXPECT_EQ(heard, SIGTERM);
}

}  // namespace
}  // namespace kax
