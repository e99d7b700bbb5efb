// kax-window under Xvfb with real key events from xdotool: the pages as the window shows
// them, compared pixel for pixel with the raster of the same pictures at the window's scale,
// and the close button.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "e2e/audio_capture.hpp"
#include "e2e/detached_run.hpp"
#include "e2e/window_pictures.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {
namespace {

TEST(WindowEndToEnd, KeysFromXdotoolTheBreakReportAndTheCloseButton) {
    const StoryPictures pictures = story_pictures();
    Xvfb x;
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy"}});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    expect_shows(run, pictures.title, "the title page");
    // Shift alone ends the title wait once the jingle's first note has let the story on;
    // a press before that ends nothing, and Shift queues nothing either way: pressed again.
    std::string why;
    bool turned = false;
    for (int attempt = 0; attempt < shift_attempts && !turned; ++attempt) {
        press_shift(run);
        turned = shows(run, pictures.briefing, std::chrono::seconds(1), why);
    }
    EXPECT_TRUE(turned) << "the briefing after Shift alone: " << why;
    ASSERT_TRUE(run.xdotool({"key", "k"}));
    expect_shows(run, pictures.weapons, "the weapons after a letter");
    press_shift(run);
    expect_shows(run, pictures.problems, "the problems");
    press_shift(run);
    expect_shows(run, pictures.answer_line, "the answer line with the letter queued, no Shift");
    // Ö types at the answer line, where its Shift ends no wait.
    ASSERT_TRUE(run.xdotool({"type", "Ö"}));
    expect_shows(run, pictures.typed, "Ö typed");
    ASSERT_TRUE(run.xdotool({"key", "ctrl+Pause"}));
    expect_shows(run, pictures.break_report, "the break report after Ctrl+Pause");
    run.press_close_button();
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
}

// With no display to show a window on, and none of Wayland's to reach either: one line on
// standard error, ours, and status 1.
TEST(WindowEndToEnd, NoDisplayIsALineAndStatusOne) {
    const Ended ended = run_detached(
        KAX_WINDOW_BINARY, {.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="}});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.output, "");
    EXPECT_TRUE(ended.errors.starts_with("kax-window: cannot open a window: ")) << ended.errors;
    EXPECT_EQ(std::count(ended.errors.begin(), ended.errors.end(), '\n'), 1) << ended.errors;
}

// Standard output to a file is redirected as in kax: the rows and the prompt go there, and
// so does the break report of a SIGINT from outside, with no closing pause.
TEST(WindowEndToEnd, RedirectedOutputAndSigintAsTheBreak) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    const std::string output = temp_path("window_out");
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy"}, .output_file = output});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    // Each wait ends on a Shift; the first ones may come while the jingle still holds the
    // story, so Shift goes on until the first answer line's prompt is written.
    const auto written = [&] { return read_file(output); };
    for (int press = 0; press < 4 * shift_attempts && !written().ends_with("? "); ++press) {
        const std::size_t before = written().size();
        press_shift(run);
        wait_until([&] { return written().size() > before; }, std::chrono::seconds(1));
    }
    ASSERT_TRUE(written().ends_with("? ")) << written();
    ::kill(run.pid(), SIGINT);
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    EXPECT_TRUE(written().ends_with("? *Break*")) << written();
    ::unlink(output.c_str());
}

// Shift held until the keyboard repeats it: its press goes at the first repeat, and each
// repeat after it turns the next page, as a held letter's would, to the first answer line
// with no release; the repeats type nothing there.
TEST(WindowEndToEnd, AShiftHeldUntilItRepeatsTurnsPageAfterPage) {
    Xvfb x({.shift_repeats = true});
    ASSERT_TRUE(x.running());
    const std::string output = temp_path("window_out");
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy"}, .output_file = output});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    const auto written = [&] { return read_file(output); };
    ASSERT_TRUE(run.xdotool({"keydown", "Shift_L"}));
    EXPECT_TRUE(wait_until([&] { return written().ends_with("? "); }, window_deadline))
        << written();
    ASSERT_TRUE(run.xdotool({"keyup", "Shift_L"}));
    ASSERT_TRUE(run.xdotool({"key", "k", "Return"}));
    EXPECT_TRUE(
        wait_until([&] { return written().find("? k\r\n") != std::string::npos; }, window_deadline))
        << written();
    run.press_close_button();
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    ::unlink(output.c_str());
}

// The console bell in the window: after the jingle, one PC speaker beep of 1,193,180 / 1491
// Hz for a quarter second on the tone device; a bell asked for while it sounds adds none.
TEST(WindowEndToEnd, TheBellIsOneBeepOnTheToneDevice) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    const std::string audio = temp_path("window_audio");
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio}});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    const StoryPictures pictures = story_pictures();
    std::string why;
    bool turned = false;
    for (int attempt = 0; attempt < shift_attempts && !turned; ++attempt) {
        press_shift(run);
        turned = shows(run, pictures.briefing, std::chrono::seconds(1), why);
    }
    ASSERT_TRUE(turned) << why;
    ASSERT_TRUE(run.xdotool({"key", "k"}));
    expect_shows(run, pictures.weapons, "the weapons");
    press_shift(run);
    expect_shows(run, pictures.problems, "the problems");
    press_shift(run);
    expect_shows(run, pictures.answer_line, "the answer line");
    // Up at the answer line is refused with the bell: twice, the second while the first sounds.
    ASSERT_TRUE(run.xdotool({"key", "Up", "Up"}));
    // The device closes after a second without a sound, and the disk driver starts its file
    // again when the bell opens it: on a slow run the jingle is no longer in the file.
    const double bell_hz = 1'193'180.0 / 1491;
    const auto tones_of = [](const std::vector<capture::Segment>& segments) {
        std::vector<capture::Segment> found;
        std::copy_if(segments.begin(), segments.end(), std::back_inserter(found),
                     [](const capture::Segment& s) { return s.tone; });
        return found;
    };
    const auto bell_heard = [&] {
        const std::vector<capture::Segment> s = capture::segments(capture::read_samples(audio));
        const std::vector<capture::Segment> t = tones_of(s);
        return !t.empty() && std::abs(t.back().hz - bell_hz) < 2.0 && !s.back().tone &&
               s.back().length > capture::sample_rate / 2;
    };
    EXPECT_TRUE(wait_until(bell_heard, std::chrono::seconds(5)));
    run.press_close_button();
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    const std::vector<capture::Segment> heard =
        tones_of(capture::segments(capture::read_samples(audio)));
    ASSERT_FALSE(heard.empty());
    const std::size_t bells = std::count_if(
        heard.begin(), heard.end(), [&](const auto& t) { return std::abs(t.hz - bell_hz) < 2.0; });
    EXPECT_EQ(bells, 1u) << "one bell, the last sound";
    EXPECT_TRUE(heard.size() == 1 || heard.size() == 3) << "the jingle's two notes, if kept";
    EXPECT_NEAR(heard.back().hz, bell_hz, 2.0);
    // Timed by the wall clock in the window's loop: a quarter second give or take a buffer.
    EXPECT_NEAR(static_cast<double>(heard.back().length), capture::sample_rate / 4,
                capture::sample_rate / 20);
    ::unlink(audio.c_str());
}

}  // namespace
}  // namespace kax::test
