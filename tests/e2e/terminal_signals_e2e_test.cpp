// Stopping and continuing kax in a pty with job control, and a crash signal: the terminal
// handed back whole each time, taken again after the stop.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

// The keyboard stack expected once kax runs again: a single entry, so a push left over from before
// the stop would show here as a second one.
const std::vector<int> flags_pushed = {31};

// Continuing takes effect some time after the signal, so this polls. Any difference from the
// settings at the start counts; raw mode itself is not checked.
bool raw_again(PtyRun& run) {
    return run.wait_for([&](const VtermScreen&) {
        return !same_termios(run.termios_now(), run.termios_at_start());
    });
}

// One kind of terminal to repeat a test on. The keys function turns plain text into the bytes sent
// for it, so it has to match the keyboard the options set up.
struct Terminal {
    const char* name;
    PtyOptions options;
    std::function<std::string(std::string_view)> keys;
};

const std::vector<Terminal> terminals = {
    {"legacy", PtyOptions{}, [](std::string_view s) { return std::string(s); }},
    {"kitty", kitty_terminal, kitty_keys},
};

TEST(TerminalSignalsEndToEnd, StopHandsTheTerminalBackContinueTakesItAgain) {
    for (const Terminal& t : terminals) {
        SCOPED_TRACE(t.name);
        PtyRun run(KAX_BINARY, t.options);
        play_to_briefing(run, t.keys(" "));
        // SIGTSTP, unlike SIGSTOP, can be caught, which gives kax the chance to restore the
        // terminal before it stops.
        run.signal(SIGTSTP);
        ASSERT_TRUE(run.wait_stopped()) << run.dump();
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.keyboard_stack().empty());
        EXPECT_TRUE(run.screen().cursor_visible());
        settle(run, std::chrono::milliseconds(50));
        EXPECT_NE(run.screen().row_text(1), shown(rows::shade_dark)) << "the shell cleared it";
        run.resume();
        EXPECT_TRUE(raw_again(run));
        expect_page(run, 1, pages::briefing);  // redrawn whole
        if (t.options.kitty_keyboard) {
            EXPECT_EQ(run.keyboard_stack(), flags_pushed);
        }
        play_from_briefing_to_the_end(run, t.keys);
        run.send(t.keys(" "));
        const std::optional<int> status = run.wait_exit();
        ASSERT_TRUE(status.has_value()) << run.dump();
        // The status is the raw one from wait: WEXITSTATUS means something only once WIFEXITED
        // holds.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.keyboard_stack().empty());
        // One push at the start and one after the continue; a terminal without the kitty keyboard
        // must get none.
        EXPECT_EQ(run.keyboard_pushes(), t.options.kitty_keyboard ? 2 : 0);
    }
}

// The first handler to catch SIGTERM is ours, with or without a sound device: the sound
// library's own would only queue a quit event, and the game would play on.
TEST(TerminalSignalsEndToEnd, SigtermAtTheFirstMomentItIsCaughtEndsTheRun) {
    for (const char* driver : {"SDL_AUDIODRIVER=dummy", "SDL_AUDIODRIVER=alsa"}) {
        SCOPED_TRACE(driver);
        PtyOptions options;
        options.environment = {driver};
        PtyRun run(KAX_BINARY, options);
        // Sent before the handler is in place, SIGTERM would kill the process by default, and the
        // status below would show a signal instead of an exit.
        ASSERT_TRUE(run.wait_catching(SIGTERM));
        run.signal(SIGTERM);
        const std::optional<int> status = run.wait_exit();
        ASSERT_TRUE(status.has_value()) << "still running\n" << run.dump();
        // An ordinary exit with the shell's number for the signal: SIGTERM is 15, so 143.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM)
            << "status " << *status;
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
    }
}

TEST(TerminalSignalsEndToEnd, CrashSignalRestoresTheTerminalAndEndsByTheSignal) {
    for (const Terminal& t : terminals) {
        SCOPED_TRACE(t.name);
        PtyRun run(KAX_BINARY, t.options);
        play_to_briefing(run, t.keys(" "));
        run.signal(SIGSEGV);
        const std::optional<int> status = run.wait_exit();
        ASSERT_TRUE(status.has_value()) << run.dump();
        // Here the process must die of the signal itself, so that its parent sees a crash; an exit
        // with 128 + 11 = 139 would fail.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status;
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.keyboard_stack().empty());
        EXPECT_TRUE(run.screen().cursor_visible());
    }
}

}  // namespace
}  // namespace kax::test
