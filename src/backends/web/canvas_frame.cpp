#include "backends/web/canvas_frame.hpp"

#include <algorithm>

#include "platform/sharp_scale.hpp"

namespace kax {

void to_canvas_order(std::span<const uint32_t> argb, std::span<uint32_t> rgba) {
    // ImageData holds R, G, B, A bytes: a little-endian word 0xAABBGGRR.
    std::transform(argb.begin(), argb.end(), rgba.begin(), [](uint32_t p) {
        return (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    });
}

bool draw_canvas(CanvasFrame& frame, const ScreenPicture& picture, const VgaFont& font,
                 PixelSize size, int64_t microseconds) {
    const BlinkPhases phases = blink_phases_at(microseconds);
    if (frame.drawn && *frame.drawn == picture && frame.drawn_phases == phases &&
        frame.size == size) {
        return false;
    }
    frame.raster.resize(raster_pixels);
    rasterise(picture, font, phases, frame.raster);
    std::vector<uint32_t> shown(static_cast<std::size_t>(size.width) * size.height);
    sharp_stretch(frame.raster, size, shown);
    frame.rgba.resize(shown.size());
    to_canvas_order(shown, frame.rgba);
    frame.size = size;
    frame.drawn = picture;
    frame.drawn_phases = phases;
    return true;
}

}  // namespace kax
