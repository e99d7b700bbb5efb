// kax in Debian's mlterm under Xvfb, which ignores an SGR of more than ten parameters: the
// game's exact colours in the window's pixels, and the terminal as it was afterwards.
#include <gtest/gtest.h>

#include "e2e/real_terminal.hpp"
#include "platform/display.hpp"

namespace kax::test {
namespace {

constexpr uint32_t pc_red = 0xAA0000;
constexpr std::size_t some_text = 5000;  // pixels of the title's red letters and lines
constexpr int presses_at_most = 30;
constexpr auto press_gap = std::chrono::milliseconds(700);

// mlterm draws the PC's red (170, 0, 0) as the nearest of its 256 colours, and smooths the
// letters' edges: red enough, and nothing else.
bool red(uint32_t rgb) {
    return (rgb >> 16) >= 0x80 && (rgb & 0xFFFF) == 0;
}
bool black(uint32_t rgb) {
    return rgb == 0;
}
bool white(uint32_t rgb) {
    return rgb == 0xFFFFFF;
}

TEST(MltermEndToEnd, TheGameShowsInItsColoursAndTheTerminalsComeBack) {
    ASSERT_EQ(pc_palette[4], pc_red);
    Xvfb x;
    ASSERT_TRUE(x.running());
    RealTerminal mlterm(
        x,
        {{"mlterm", "-g", "90x30", "-e"}, std::string(cursor_shape_query) + autowrap_query, false});
    ASSERT_TRUE(mlterm.focus()) << "needs mlterm and xdotool";
    const std::string before = mlterm.answers_before();
    // The title, red on black, where mlterm's own colours are black on white.
    ASSERT_TRUE(mlterm.wait_for_image([](const Image& i) {
        return pixels_where(i, red) > some_text && pixels_where(i, black) > i.pixels.size() / 2;
    })) << "red pixels: "
        << pixels_where(mlterm.screenshot(), red);
    // Ctrl+C ends each page's wait and stays queued; on the first answer line it is the
    // break, and the next ends the game. Pressed until the game has ended, as a press
    // during the title's jingle ends no wait.
    for (int press = 0; press < presses_at_most && !mlterm.done_within(press_gap); ++press)
        mlterm.key("ctrl+c");
    EXPECT_EQ(mlterm.exit_status(), 0);
    EXPECT_EQ(mlterm.settings_after(), mlterm.settings_before());
    EXPECT_EQ(mlterm.answers_after(), before) << "the cursor's shape and autowrap as they were";
    // The last page stays; below it the terminal's own white.
    EXPECT_TRUE(mlterm.wait_for_image([](const Image& i) {
        return pixels_where(i, red) > some_text / 5 && pixels_where(i, white) > i.pixels.size() / 2;
    })) << "white pixels: "
        << pixels_where(mlterm.screenshot(), white);
}

}  // namespace
}  // namespace kax::test
