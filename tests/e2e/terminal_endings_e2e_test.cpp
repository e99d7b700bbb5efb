// The endings that come from outside the game: a hang-up with the terminal still open, a
// signal while the terminal is still being asked at start, and a terminal that goes away
// without a hang-up signal. Each gives the terminal back as far as it is still there.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "e2e/detached_run.hpp"
#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

bool raw_on(PtyRun& run) {
    return !same_termios(run.termios_now(), run.termios_at_start());
}

TEST(TerminalEndingsEndToEnd, HangUpWithTheTerminalOpenHandsItBackWhole) {
    for (const PtyOptions& options : {PtyOptions{}, kitty_terminal}) {
        SCOPED_TRACE(options.term);
        const auto keys = [&options](std::string_view s) {
            return options.kitty_keyboard ? kitty_keys(s) : std::string(s);
        };
        PtyRun run(KAX_BINARY, options);
        ASSERT_NO_FATAL_FAILURE(play_to_briefing(run, keys(" ")));
        run.signal(SIGHUP);  // kill -HUP from another shell
        EXPECT_EQ(exit_code(run), 128 + SIGHUP);
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.keyboard_stack().empty());
        EXPECT_TRUE(run.screen().cursor_visible());
        EXPECT_TRUE(run.screen_autowraps());
    }
}

// Every signal whose default would end the process ends the game as a hang-up does: the
// terminal whole again, 128 + n. Where it is caught matters not: each arrives at a page wait.
TEST(TerminalEndingsEndToEnd, EveryEndingSignalHandsTheTerminalBack) {
    const std::vector<int> sent = {SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                   SIGPWR,  SIGSTKFLT, SIGIO,   SIGRTMIN,  SIGRTMAX};
    for (const int sig : sent) {
        SCOPED_TRACE(sig);
        PtyRun run(KAX_BINARY, kitty_terminal);
        ASSERT_NO_FATAL_FAILURE(expect_page(run, 1, pages::title));
        ASSERT_TRUE(run.wait_catching(sig));
        run.signal(sig);
        EXPECT_EQ(exit_code(run), 128 + sig);
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.keyboard_stack().empty());
        EXPECT_TRUE(run.screen().cursor_visible());
        EXPECT_TRUE(run.screen_autowraps());
    }
}

// A terminal that answers no query keeps the start waiting for its replies in raw mode.
TEST(TerminalEndingsEndToEnd, ASignalWhileTheStartAsksTheTerminalRestoresIt) {
    PtyOptions silent;
    silent.answers_queries = false;
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        PtyRun run(KAX_BINARY, silent);
        ASSERT_TRUE(run.wait_for([&run](const VtermScreen&) { return raw_on(run); }));
        run.signal(sig);
        EXPECT_EQ(exit_code(run), 128 + sig);
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.screen().cursor_visible());
    }
}

// A terminal that is not the controlling one sends no SIGHUP when it goes: the input
// reaches its end instead.
TEST(TerminalEndingsEndToEnd, ATerminalGoneWithoutAHangUpSignalEndsAsAHangUp) {
    PtyOptions options;
    options.session = Session::no_controlling_terminal;
    PtyRun run(KAX_BINARY, options);
    ASSERT_NO_FATAL_FAILURE(expect_page(run, 1, pages::title));
    run.hang_up();
    const std::optional<int> status = run.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still waiting for keys";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGHUP) << *status;
}

// No thread can be created: the run-time error report, the terminal given back, status 1,
// never an uncaught exception (which would abort with 134 and leave the terminal raw).
TEST(TerminalEndingsEndToEnd, AThreadThatCannotBeCreatedIsReportedAsOutOfMemory) {
    const std::string report = "Out of memory in module BORK32   at address 0B32:0000";
    PtyOptions options;
    options.no_room_for_threads = true;
    PtyRun run(KAX_BINARY, options);
    EXPECT_EQ(exit_code(run), 1);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
    EXPECT_TRUE(run.screen().cursor_visible());
    EXPECT_TRUE(run.wait_for_row(2, report)) << run.dump();
    EXPECT_TRUE(run.screen_autowraps());

    const Ended detached =
        run_detached(KAX_BINARY, {.input = whole_game_answers, .no_room_for_threads = true});
    EXPECT_EQ(detached.status, 1);
    EXPECT_EQ(detached.output, "\r\n" + report + "\r\n");
    EXPECT_EQ(detached.errors, "");
}

}  // namespace
}  // namespace kax::test
