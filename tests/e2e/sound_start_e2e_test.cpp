// The sound device off the start's path: kax with SDL's disk driver writing into a FIFO
// that nobody reads, so that opening the device blocks until the test lets it.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e/detached_run.hpp"
#include "e2e/kitty_play.hpp"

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

}  // namespace
}  // namespace kax::test
