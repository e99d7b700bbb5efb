// The window's icon: the PNG built in reads back as the install's 128x128 icon (black screen,
// red letters, transparent round corners); anything else is no icon.
#include "backends/window/window_icon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kax {
namespace {

TEST(WindowIcon, TheBuiltInIconReadsBack) {
    const std::optional<IconImage> icon = read_rgba_png(window_icon_png());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 128);
    ASSERT_EQ(icon->height, 128);
    ASSERT_EQ(icon->pixels.size(), 128u * 128u);
    EXPECT_EQ(icon->pixels.front() >> 24, 0u) << "a round corner is transparent";
    EXPECT_EQ(icon->pixels[64 * 128 + 2], 0xFF000000u) << "the screen's black at the left edge";
    EXPECT_TRUE(std::any_of(icon->pixels.begin(), icon->pixels.end(), [](uint32_t p) {
        return p == 0xFFAA0000u;
    })) << "the title's red";
}

TEST(WindowIcon, DamagedOrOtherPngsAreNoIcon) {
    const std::span<const uint8_t> png = window_icon_png();
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> grey(png.begin(), png.end());
    grey[8 + 8 + 9] = 0;  // IHDR's colour type: grey scale
    std::vector<uint8_t> huge(png.begin(), png.end());
    huge[8 + 8] = 0x7F;  // a width of two thousand million
    for (const std::vector<uint8_t>& bytes : {cut, grey, huge, std::vector<uint8_t>{}}) {
        EXPECT_FALSE(read_rgba_png(bytes));
    }
}

}  // namespace
}  // namespace kax
