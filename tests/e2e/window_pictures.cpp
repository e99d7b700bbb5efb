#include "e2e/window_pictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/sim/sim_platform.hpp"
#include "e2e/shown_screen.hpp"
#include "frame/frame.hpp"
#include "platform/geometry.hpp"
#include "platform/raster.hpp"
#include "sharp_reference.hpp"

namespace kax::test {

namespace {

uint32_t rgb(uint32_t argb) {
    return argb & 0xFFFFFF;
}

// The window's pixels for a raster: enlarged by the whole factors of the sharp stretch,
// then filtered bilinearly (sampled at pixel centres) to the letterbox; the border around.
Image window_model(const std::vector<uint32_t>& raster, uint8_t border, int width, int height) {
    const PixelRect box = letterbox({width, height});
    const Prescale by = sharp_prescale({box.width, box.height});
    // The whole image starts as border, so the loops below need to write only the letterbox,
    // offset by its corner.
    Image out{
        width, height,
        std::vector<uint32_t>(static_cast<std::size_t>(width * height), rgb(argb_pixel(border)))};
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            out.pixels[static_cast<std::size_t>((box.y + y) * width + box.x + x)] =
                rgb(sharp_reference_pixel(raster, {box.width, box.height}, by, x, y));
        }
    }
    return out;
}

double distance(uint32_t a, uint32_t b) {
    double sum = 0;
    for (const int shift : {16, 8, 0}) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// How much nearer to the model another PC colour may lie than the one shown: the window's
// blend lies within colour_tolerance a channel of the model's, so its distances to the PC
// colours within that much (a diagonal) of the model's, both ways.
const double nearest_slack = 2 * colour_tolerance * std::sqrt(3.0);

// Through an 8-bit screen's colour map a pixel shows a PC colour, and a blended pixel the PC
// colour nearest to it.
bool shows_a_nearest_pc_colour(uint32_t shown, uint32_t model) {
    if (std::find(pc_palette.begin(), pc_palette.end(), shown) == pc_palette.end()) return false;
    if (shown == model) return true;  // most pixels: a cell's own colours
    const double to_shown = distance(shown, model);
    return std::all_of(pc_palette.begin(), pc_palette.end(),
                       [&](uint32_t c) { return to_shown <= distance(c, model) + nearest_slack; });
}

// How many pixels differ, and the first of them.
std::string difference(const Image& shown, const Image& model) {
    if (shown.width != model.width || shown.height != model.height) {
        return "size " + std::to_string(shown.width) + "x" + std::to_string(shown.height);
    }
    const auto like = shown.through_colour_map ? shows_a_nearest_pc_colour : colours_close;
    std::size_t count = 0;
    std::ostringstream first;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (like(shown.at(x, y), model.at(x, y))) continue;
            if (count++ == 0) {
                first << std::hex << " first at (" << std::dec << x << ", " << y << "): shown "
                      << std::hex << shown.at(x, y) << ", expected " << model.at(x, y);
            }
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ," + first.str();
}

}  // namespace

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
    EXPECT_EQ(run_program(sim.platform()), exit_status_success);
    const auto before = [&](int n) { return sim.screen_at(n * step - 1); };
    return {before(1), before(2), before(3), before(4), before(5), before(6), before(7)};
}

bool image_shows(const Image& image, const ScreenPicture& picture, std::string& why) {
    std::vector<uint32_t> raster(raster_pixels);
    for (const bool characters : {true, false}) {
        for (const bool cursor : {true, false}) {
            rasterise(picture, console_font(), {characters, cursor}, raster);
            why =
                difference(image, window_model(raster, picture.border, image.width, image.height));
            if (why.empty()) return true;
        }
    }
    return false;
}

bool shows(const WindowRun& run, const ScreenPicture& picture, std::chrono::milliseconds within,
           std::string& why) {
    return run.wait_for_image([&](const Image& image) { return image_shows(image, picture, why); },
                              within);
}

void expect_shows(const WindowRun& run, const ScreenPicture& picture, const char* what) {
    std::string why;
    EXPECT_TRUE(shows(run, picture, window_deadline, why)) << what << ": " << why;
}

// A failed assertion returns from this function only, so the calling test goes on.
void press_shift(const WindowRun& run) {
    ASSERT_TRUE(run.xdotool({"keydown", "Shift_L"}));
    ASSERT_TRUE(run.xdotool({"keyup", "Shift_L"}));
}

bool turn_the_title(const WindowRun& run, const StoryPictures& pictures, std::string& why) {
    for (int attempt = 0; attempt < shift_attempts; ++attempt) {
        press_shift(run);
        // Returns as soon as the briefing shows, so that no further Shift is sent to turn that
        // page too.
        if (shows(run, pictures.briefing, std::chrono::seconds(1), why)) return true;
    }
    return false;
}

}  // namespace kax::test
