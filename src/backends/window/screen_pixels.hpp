#pragma once
// The window's ARGB8888 pixels in an X screen's own format: TrueColor of any channel masks
// (a channel narrowed to its top bits, or widened by repeating them, so that white is full
// white), or the colour cells of a colour map holding the 16 PC colours, where each pixel
// takes the cell of its nearest PC colour (the sharp stretch blends the pixels at glyph
// edges). Pure.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kax {

struct ChannelMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

struct ScreenPixels {
    // TrueColor: each channel's part of the pixel, by the channel's 8-bit value.
    std::array<uint32_t, 256> red{}, green{}, blue{};
    // A colour map: the cell of each PC colour; none for TrueColor.
    std::optional<std::array<uint32_t, 16>> cells;
    // The last colour looked up in the map and its cell: runs of one colour are the rule.
    uint32_t last_rgb = 0;
    uint32_t last_cell = 0;
    bool looked_up = false;
};

ScreenPixels true_colour_pixels(ChannelMasks masks);
ScreenPixels colour_cell_pixels(const std::array<uint32_t, 16>& cells);

// The PC colour (0-15) nearest to a pixel's red, green and blue; the first of equals.
int nearest_pc_colour(uint32_t argb);

// A row of pixels as the screen's, bytes_per_pixel (1 to 4) bytes each in the machine's byte
// order, into out.
void convert_row(ScreenPixels& pixels, std::span<const uint32_t> argb, int bytes_per_pixel,
                 uint8_t* out);

}  // namespace kax
