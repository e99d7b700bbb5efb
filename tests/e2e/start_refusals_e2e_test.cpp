// kax started as a hostile environment would start it: standard streams closed, too few
// descriptors, pipes or threads refused. Each run ends by itself with a clear message or
// the game played, the terminal as it was found.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/handed_back.hpp"
#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

constexpr const char* shell = "/bin/sh";
// kax under a limit of $1 descriptors, with none but the standard streams open below it: a
// descriptor the test's own process left open would take one of the few.
constexpr const char* limited_descriptors =
    "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; exec /usr/bin/prlimit --nofile=\"$1\" \"$0\"";
constexpr std::string_view cannot_start = "kax: cannot start: Too many open files";
constexpr std::string_view input_past_end = "Input past end of file in module BORK32";
constexpr std::string_view out_of_memory = "Out of memory in module BORK32";
constexpr std::string_view closing_pause = "Hit any key to return to system";

// kax started by the shell with these redirections, in a kitty keyboard terminal.
PtyOptions started_with(const std::string& redirections) {
    PtyOptions options = kitty_terminal;
    options.arguments = {"-c", "exec \"$0\" " + redirections, KAX_BINARY};
    options.environment = {"SDL_AUDIODRIVER=dummy"};
    return options;
}

// Presses a key every so often until the program ends: a key ends a page's wait whenever
// it comes, and one too many changes nothing once the answers come from standard input.
std::optional<int> page_through(PtyRun& run) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (const std::optional<int> status = run.wait_exit(std::chrono::milliseconds(200)))
            return status;
        run.send(kitty_keys(" "));
    }
    return std::nullopt;
}

TEST(StartRefusalsEndToEnd, ClosedStandardErrorLeavesTheGameItsTerminal) {
    PtyRun run(shell, started_with("2>&-"));
    play_to_briefing(run, kitty_keys(" "));
    play_from_briefing_to_the_end(run, kitty_keys);
    run.send(kitty_keys(" "));
    EXPECT_EQ(exit_code(run), 0);
    expect_handed_back(run);
}

// A closed standard input or output is redirected to nothing: the answers meet the end of
// input at once, the transcript goes nowhere, and nothing is taken for either stream.
TEST(StartRefusalsEndToEnd, AClosedStreamIsRedirectedToNothing) {
    struct Case {
        const char* redirections;
        bool report_shown;  // standard output still the terminal
    };
    for (const Case& c : {Case{"<&-", true}, Case{"<&- >&-", false}, Case{"<&- >&- 2>&-", false}}) {
        SCOPED_TRACE(c.redirections);
        PtyRun run(shell, started_with(c.redirections));
        const std::optional<int> status = page_through(run);
        ASSERT_TRUE(status.has_value()) << "still running\n" << run.dump();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_EQ(shows(run.screen(), input_past_end), c.report_shown) << run.dump();
        EXPECT_FALSE(shows(run.screen(), "kax:")) << run.dump();
        expect_handed_back(run);
    }
}

// Too few descriptors for the terminal and the wake-up pipe, or a pipe refused: one line,
// status 1, and the terminal never touched.
TEST(StartRefusalsEndToEnd, NoRoomForDescriptorsIsARefusalToStart) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"ulimit -n 4", shell, {"-c", limited_descriptors, KAX_BINARY, "4"}, {}},
        {"ulimit -n 5", shell, {"-c", limited_descriptors, KAX_BINARY, "5"}, {}},
        {"pipes refused",
         KAX_BINARY,
         {},
         {"LD_PRELOAD=" KAX_REFUSALS_LIBRARY, "KAX_REFUSE_PIPES=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options = kitty_terminal;
        options.arguments = c.arguments;
        options.environment = c.environment;
        options.environment.push_back("SDL_AUDIODRIVER=dummy");
        PtyRun run(c.program, options);
        EXPECT_EQ(exit_code(run), 1);
        EXPECT_TRUE(run.wait_for_row(1, cannot_start)) << run.dump();
        EXPECT_EQ(run.keyboard_pushes(), 0);
        expect_handed_back(run);
    }
}

// Whichever thread is the first refused (the sound device's keeper, the keyboard's reader,
// the sound library's own, the music clock), the run reports it and ends by itself.
TEST(StartRefusalsEndToEnd, ARefusedThreadIsReportedAndTheRunEnds) {
    for (const int first_refused : {1, 2, 3}) {
        SCOPED_TRACE(first_refused);
        PtyOptions options = kitty_terminal;
        options.environment = {"LD_PRELOAD=" KAX_REFUSALS_LIBRARY,
                               "KAX_REFUSE_THREADS_FROM=" + std::to_string(first_refused),
                               "SDL_AUDIODRIVER=dummy"};
        PtyRun run(KAX_BINARY, options);
        ASSERT_TRUE(run.wait_for([](const VtermScreen& s) { return shows(s, out_of_memory); }))
            << run.dump();
        // The closing pause waits for its key only where the keyboard's reader runs.
        if (run.wait_for([](const VtermScreen& s) { return shows(s, closing_pause); },
                         std::chrono::milliseconds(500))) {
            run.send(kitty_keys(" "));
        }
        EXPECT_EQ(exit_code(run), 1);
        expect_handed_back(run);
    }
}

}  // namespace
}  // namespace kax::test
