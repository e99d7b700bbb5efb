#pragma once
// The page's canvas: the rasteriser's picture at the canvas's size, the sharp way, in the
// canvas's byte order (RGBA). Drawn again only when the picture, a blink phase or the size
// has changed. Pure: a picture and a time in, pixels out.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display.hpp"
#include "platform/geometry.hpp"
#include "platform/psf_font.hpp"
#include "platform/raster.hpp"
#include "platform/sharp_scale.hpp"

namespace kax {

struct CanvasFrame {
    PixelSize size;
    std::vector<uint32_t> rgba;  // size.width * size.height, as ImageData holds them
    PixelRect changed;           // the part the last draw changed

    // What the pixels show.
    std::optional<ScreenPicture> drawn;
    BlinkPhases drawn_phases;
    std::vector<uint32_t> raster;  // the 720x400 picture, in the canvas's byte order

    SharpStretch plan;           // for `size`
    std::vector<uint32_t> rows;  // the stretch's room, kept from one draw to the next
};

// Draws the picture as it blinks at that time (microseconds from the blink's origin) at a
// size; false when the pixels already show it. Only the part of the canvas that the changed
// cells reach is drawn again.
bool draw_canvas(CanvasFrame& frame, const ScreenPicture& picture, const VgaFont& font,
                 PixelSize size, int64_t microseconds);

// The canvas's pixels of ARGB pixels, as many (they may be the same pixels).
void to_canvas_order(std::span<const uint32_t> argb, std::span<uint32_t> rgba);

}  // namespace kax
