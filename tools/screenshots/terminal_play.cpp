#include "screenshots/terminal_play.hpp"

#include "e2e/pty_harness.hpp"
#include "screenshots/terminal_cells.hpp"

namespace kax::shots {

namespace {

// Far longer than any page takes, the one-second wait of page 5 included.
constexpr auto page_deadline = std::chrono::seconds(10);

// Reads what the program sends for a while, looking for nothing.
void hold(test::PtyRun& run, std::chrono::milliseconds time) {
    run.wait_for([](const test::VtermScreen&) { return false; }, time);
}

}  // namespace

TerminalScreen play_in_terminal(const char* program, const std::vector<Step>& steps,
                                const std::vector<ScreenPicture>& expected, std::size_t step) {
    // The jingle goes to SDL's dummy audio driver: drawing the pictures sounds nothing, and
    // the story keeps its timing.
    test::PtyRun run(program, {.environment = {"SDL_AUDIODRIVER=dummy"}});
    TerminalScreen out;
    for (std::size_t i = 0;; ++i) {
        TerminalCells last;
        std::string differs;
        const bool shown = run.wait_for(
            [&](const test::VtermScreen& screen) {
                last = cells_of(screen);
                differs = last.error.empty() ? difference(last.picture, expected[i]) : last.error;
                return differs.empty();
            },
            page_deadline);
        if (!shown) {
            out.error = "kax in a terminal did not show the screen of step " +
                        std::to_string(i + 1) + " of the play (" + differs + ").\nexpected:\n" +
                        picture_rows(expected[i]) + run.dump();
            return out;
        }
        if (i == step) {
            out.picture = last.picture;
            return out;
        }
        hold(run, steps[i].hold);
        run.send(steps[i].keys);
    }
}

}  // namespace kax::shots
