// The window's pixels in an X screen's format: TrueColor channels narrowed or widened under
// their masks and packed in 1 to 4 bytes, and colour cells taken by the nearest PC colour.
#include "backends/window/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kax {
namespace {

// The pixels of a row as the screen's values, read back from the bytes written.
std::vector<uint32_t> converted(ScreenPixels& pixels, const std::vector<uint32_t>& argb,
                                int bytes_per_pixel) {
    std::vector<uint8_t> bytes(argb.size() * static_cast<std::size_t>(bytes_per_pixel));
    convert_row(pixels, argb, bytes_per_pixel, bytes.data());
    std::vector<uint32_t> values;
    for (std::size_t i = 0; i < argb.size(); ++i) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + i * static_cast<std::size_t>(bytes_per_pixel),
                    static_cast<std::size_t>(bytes_per_pixel));
        values.push_back(v);  // the machine is little-endian, as the tests' machines are
    }
    return values;
}

TEST(ScreenPixels, TrueColorChannelsUnderTheirMasks) {
    struct Case {
        const char* screen;
        ChannelMasks masks;
        int bytes_per_pixel;
        std::vector<uint32_t> expected;  // of white, black, 0xAA5500, 0x555555
    };
    const std::vector<uint32_t> argb = {0xFFFFFFFF, 0xFF000000, 0xFFAA5500, 0xFF555555};
    const Case cases[] = {
        {"30-bit, 10 bits widened by their top bits",
         {0x3FF00000, 0xFFC00, 0x3FF},
         4,
         {0x3FFFFFFF, 0, 0x2AA55400, 0x15555555}},
        {"24-bit in 3 bytes, blue first",
         {0xFF, 0xFF00, 0xFF0000},
         3,
         {0xFFFFFF, 0, 0x0055AA, 0x555555}},
        {"16-bit 5-6-5", {0xF800, 0x7E0, 0x1F}, 2, {0xFFFF, 0, 0xAAA0, 0x52AA}},
        {"8-bit TrueColor, blue in the top 2 bits", {0x07, 0x38, 0xC0}, 1, {0xFF, 0, 0x15, 0x52}},
    };
    for (const Case& c : cases) {
        ScreenPixels pixels = true_colour_pixels(c.masks);
        EXPECT_EQ(converted(pixels, argb, c.bytes_per_pixel), c.expected) << c.screen;
    }
}

TEST(ScreenPixels, AColourMapPixelTakesTheCellOfItsNearestPcColour) {
    std::array<uint32_t, 16> cells{};
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint32_t>(200 + i);
    ScreenPixels pixels = colour_cell_pixels(cells);
    // Red, then blends at its edge with black (nearer black, nearer red), then dark grey
    // between the greys, then red again after the last lookup changed.
    const std::vector<uint32_t> argb = {0xFFAA0000, 0xFFAA0000, 0xFF540000, 0xFF560000,
                                        0xFF7F7F7F, 0xFFAA0000, 0xFFFFFFFF};
    EXPECT_EQ(converted(pixels, argb, 1),
              (std::vector<uint32_t>{204, 204, 200, 204, 208, 204, 215}));
    EXPECT_EQ(nearest_pc_colour(0xFF0101AB), 1);
    EXPECT_EQ(nearest_pc_colour(0xFFA85602), 6);
}

}  // namespace
}  // namespace kax
