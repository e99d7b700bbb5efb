// kax-window on X screens whose pixels are not SDL's 16- or 24-bit ones: on an 8-bit
// PseudoColor screen and a 30-bit one it shows the pages, turns them at a key, follows a
// resize and closes at the close button; on a screen it cannot draw on it says so and ends
// before the game starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "e2e/detached_run.hpp"
#include "e2e/window_pictures.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {
namespace {

constexpr int direct_colour = 5;  // X.h's DirectColor: X.h's macros would break gtest's code

class WindowOnScreen : public testing::TestWithParam<int> {};

TEST_P(WindowOnScreen, ShowsThePagesAtAnySizeAndCloses) {
    const StoryPictures pictures = story_pictures();
    Xvfb x({.depth = GetParam()});
    ASSERT_TRUE(x.running());
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy"}});
    ASSERT_TRUE(run.find_and_focus()) << run.errors();
    expect_shows(run, pictures.title, "the title page");
    std::string why;
    EXPECT_TRUE(turn_the_title(run, pictures, why)) << "the briefing after Shift: " << why;
    ASSERT_TRUE(run.xdotool({"windowsize", "--sync", std::to_string(run.window()), "900", "500"}));
    expect_shows(run, pictures.briefing, "the briefing at a new size");
    run.press_close_button();
    EXPECT_EQ(run.wait_exit(), 0) << run.errors();
    EXPECT_EQ(run.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowOnScreen, testing::Values(8, 30),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Depth" + std::to_string(info.param);
                         });

// An 8-bit screen whose default visual is DirectColor: one line, status 1, and no game
// (nothing written to the redirected output).
TEST(WindowOnScreens, OneItCannotDrawOnIsALineAndStatusOne) {
    Xvfb x({.depth = 8, .visual_class = direct_colour});
    ASSERT_TRUE(x.running());
    const std::string output = temp_path("window_screen_out");
    WindowRun run(x, {.environment = {"SDL_AUDIODRIVER=dummy"}, .output_file = output});
    EXPECT_EQ(run.wait_exit(), 1);
    const std::string errors = run.errors();
    EXPECT_TRUE(errors.starts_with("kax-window: cannot open a window: ")) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(read_file(output), "");
    ::unlink(output.c_str());
}

}  // namespace
}  // namespace kax::test
