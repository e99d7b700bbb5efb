// kax-window under Xvfb with real key events from xdotool: the pages as the window shows
// them, compared pixel for pixel with the raster of the same pictures at the window's scale,
// and the close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <signal.h>

#include "backends/sim/sim_platform.hpp"
#include "backends/window/font_file.hpp"
#include "e2e/audio_capture.hpp"
#include "e2e/detached_run.hpp"
#include "e2e/xvfb_harness.hpp"
#include "frame/frame.hpp"
#include "platform/geometry.hpp"
#include "platform/raster.hpp"

namespace kax::test {
namespace {

// How far a smoothed pixel may lie from the model's, per channel: renderers round the
// filter's weights differently. Every pixel a whole-factor enlargement gives is exact.
constexpr int smoothing_tolerance = 3;
// The jingle's first note holds the story for under half a second; a second a try.
constexpr int shift_attempts = 5;

// The pictures the story shows for the keys of the test, from the same core on the sim.
struct StoryPictures {
    ScreenPicture title, briefing, weapons, problems, answer_line, typed, break_report;
};

StoryPictures story_pictures() {
    SimPlatform sim;
    const uint64_t step = system_ticks(40);
    sim.tap(step, Key::left_shift);
    sim.tap_char(2 * step, 'k');
    sim.tap(3 * step, Key::left_shift);
    sim.tap(4 * step, Key::left_shift);
    sim.tap(5 * step, Key::left_shift);  // Ö is Shift and its key
    sim.tap_char(5 * step, 0x99);
    sim.ctrl_tap(6 * step, Key::scroll_lock);  // Ctrl+Break
    sim.close_window(7 * step);
    EXPECT_EQ(run_program(sim.platform()), exit_ok);
    const auto before = [&](int n) { return sim.screen_at(n * step - 1); };
    return {before(1), before(2), before(3), before(4), before(5), before(6), before(7)};
}

const VgaFont& font() {
    static const FontReading reading = read_psf_file(std::string(console_font_path));
    return *reading.font;
}

uint32_t rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}

// The window's pixels for a raster: enlarged by the whole factors of the sharp stretch,
// then filtered bilinearly (sampled at pixel centres) to the letterbox; the border around.
Image window_model(const std::vector<uint32_t>& raster, uint8_t border, int width, int height) {
    const PixelRect box = letterbox({width, height});
    const Prescale by = sharp_prescale({box.width, box.height});
    const PixelSize big = prescaled_size(by);
    const auto source = [&](int x, int y) {
        return raster[static_cast<std::size_t>((y / by.y) * raster_width + x / by.x)];
    };
    Image out{
        width, height,
        std::vector<uint32_t>(static_cast<std::size_t>(width * height), rgb(argb_pixel(border)))};
    for (int y = 0; y < box.height; ++y) {
        const double sy = std::clamp((y + 0.5) * big.height / box.height - 0.5, 0.0,
                                     static_cast<double>(big.height - 1));
        const int y0 = static_cast<int>(sy);
        const int y1 = std::min(y0 + 1, big.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < box.width; ++x) {
            const double sx = std::clamp((x + 0.5) * big.width / box.width - 0.5, 0.0,
                                         static_cast<double>(big.width - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, big.width - 1);
            const double fx = sx - x0;
            uint32_t pixel = 0;
            for (const int shift : {16, 8, 0}) {
                const auto c = [&](int px, int py) { return (source(px, py) >> shift) & 0xFF; };
                const double top = c(x0, y0) * (1 - fx) + c(x1, y0) * fx;
                const double bottom = c(x0, y1) * (1 - fx) + c(x1, y1) * fx;
                pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
            }
            out.pixels[static_cast<std::size_t>((box.y + y) * width + box.x + x)] = pixel;
        }
    }
    return out;
}

bool close_enough(uint32_t a, uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > smoothing_tolerance) return false;
    }
    return true;
}

// How many pixels differ, and the first of them.
std::string difference(const Image& shown, const Image& model) {
    if (shown.width != model.width || shown.height != model.height) {
        return "size " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    }
    std::size_t count = 0;
    std::ostringstream first;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (close_enough(shown.at(x, y), model.at(x, y))) continue;
            if (count++ == 0) {
                first << std::hex << " first at (" << std::dec << x << ", " << y << "): shown "
                      << std::hex << shown.at(x, y) << ", expected " << model.at(x, y);
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first.str();
}

// Waits until the window shows the picture, in any of its blink phases; why not otherwise.
bool shows(const WindowRun& run, const ScreenPicture& picture, std::chrono::milliseconds within,
           std::string& why) {
    std::vector<uint32_t> raster(raster_pixels);
    return run.wait_for_image(
        [&](const Image& image) {
            for (const bool characters : {true, false}) {
                for (const bool cursor : {true, false}) {
                    rasterise(picture, font(), {characters, cursor}, raster);
                    why = difference(
                        image, window_model(raster, picture.border, image.width, image.height));
                    if (why.empty()) return true;
                }
            }
            return false;
        },
        within);
}

void expect_shows(const WindowRun& run, const ScreenPicture& picture, const char* what) {
    std::string why;
    EXPECT_TRUE(shows(run, picture, window_deadline, why)) << what << ": " << why;
}

// Shift alone: one press and its release. (`xdotool key Shift_R` presses both Shift keys
// under the Swedish layout.)
void press_shift(const WindowRun& run) {
    ASSERT_TRUE(run.xdotool({"keydown", "Shift_L"}));
    ASSERT_TRUE(run.xdotool({"keyup", "Shift_L"}));
}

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

// With no display to show a window on: our line on standard error (after whatever the
// display libraries say there), status 1, nothing more.
TEST(WindowEndToEnd, NoDisplayIsALineAndStatusOne) {
    const Ended ended =
        run_detached(KAX_WINDOW_BINARY, {.environment = {"DISPLAY=", "WAYLAND_DISPLAY="}});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.output, "");
    const std::size_t last_line = ended.errors.rfind('\n', ended.errors.size() - 2);
    const std::string line =
        ended.errors.substr(last_line == std::string::npos ? 0 : last_line + 1);
    EXPECT_TRUE(line.starts_with("kax-window: cannot open a window: ")) << ended.errors;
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
    const auto bell_heard = [&] {
        const std::vector<capture::Segment> s = capture::segments(capture::read_samples(audio));
        return s.size() >= 6 && !s.back().tone && s.back().length > capture::sample_rate / 2;
    };
    EXPECT_TRUE(wait_until(bell_heard, std::chrono::seconds(5)));
    run.press_close_button();
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    std::vector<capture::Segment> tones;
    for (const capture::Segment& s : capture::segments(capture::read_samples(audio))) {
        if (s.tone) tones.push_back(s);
    }
    ASSERT_EQ(tones.size(), 3u) << "the jingle's two notes and one bell";
    EXPECT_NEAR(tones[2].hz, 1'193'180.0 / 1491, 2.0);
    // Timed by the wall clock in the window's loop: a quarter second give or take a buffer.
    EXPECT_NEAR(static_cast<double>(tones[2].length), capture::sample_rate / 4,
                capture::sample_rate / 20);
    ::unlink(audio.c_str());
}

}  // namespace
}  // namespace kax::test
