// The sound device off the start's path and out of the ending's: kax with SDL's disk driver
// writing into a FIFO that nobody reads, so that opening the device blocks, and without the
// sound library among what it loads at start.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/kitty_play.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {
namespace {

TEST(SoundStartEndToEnd, TheGameGoesOnWhileTheSoundDeviceIsStillOpening) {
    const std::string fifo = temp_path("audio_fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PtyOptions options;
    options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + fifo};
    PtyRun run(KAX_BINARY, options);
    // The title, and after the tune's bounded wait for the device the silent clock: the
    // title's wait ends with a key as ever.
    expect_page(run, 1, pages::title);
    settle(run, jingle_foreground);
    run.send(" ");
    expect_page(run, 1, pages::briefing);
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
    ::unlink(fifo.c_str());
}

// The device never answers: the game is played to its end, and ends as ever.
TEST(SoundStartEndToEnd, ADeviceThatNeverOpensHoldsNeitherTheEndNorTheTerminal) {
    const std::string fifo = temp_path("audio_fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> device = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + fifo};
    {
        SCOPED_TRACE("in a terminal");
        PtyOptions options;
        options.environment = device;
        PtyRun run(KAX_BINARY, options);
        const auto keys = [](std::string_view s) { return std::string(s); };
        ASSERT_NO_FATAL_FAILURE(play_to_briefing(run, " "));
        ASSERT_NO_FATAL_FAILURE(play_from_briefing_to_the_end(run, keys));
        run.send(" ");
        EXPECT_EQ(exit_code(run), 0);
        EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
        EXPECT_TRUE(run.screen().cursor_visible());
        EXPECT_TRUE(run.screen_autowraps());
    }
    {
        SCOPED_TRACE("redirected, with no terminal");
        Detached how;
        how.arguments = {"15", KAX_BINARY};  // the hang it must not have, bounded
        how.input = whole_game_answers;
        how.environment = device;
        const Ended ended = run_detached("timeout", how);
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(ended.output, golden_transcript());
        EXPECT_EQ(ended.errors, "");
    }
    ::unlink(fifo.c_str());
}

TEST(SoundStartEndToEnd, TheWindowClosesAlthoughItsDeviceNeverOpens) {
    const std::string fifo = temp_path("audio_fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Xvfb x;
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + fifo}});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    // The jingle meanwhile on the silent clock, the device still opening.
    std::this_thread::sleep_for(jingle_foreground);
    run.press_close_button();
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    ::unlink(fifo.c_str());
}

// The dynamic loader's list of what kax needs before its first instruction.
TEST(SoundStartEndToEnd, TheSoundLibraryIsNotAmongWhatKaxLoadsAtStart) {
    Detached how;
    how.environment = {"LD_TRACE_LOADED_OBJECTS=1"};
    const Ended listed = run_detached(KAX_BINARY, how);
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("libc.so"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("SDL"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace kax::test
