#include "backends/web/canvas_frame.hpp"

#include <algorithm>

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
    const bool same_size = frame.drawn && frame.size == size;
    const CellArea cells =
        same_size ? changed_cells(*frame.drawn, frame.drawn_phases, picture, phases) : whole_screen;
    frame.drawn = picture;
    frame.drawn_phases = phases;
    if (cells.empty()) return false;
    if (!same_size) {
        frame.plan = plan_sharp_stretch(size);
        frame.rgba.resize(static_cast<std::size_t>(size.width) * size.height);
    }
    frame.raster.resize(raster_pixels);
    rasterise_area(picture, font, phases, cells, frame.raster);
    // The stretch mixes each channel alone: the raster is put in the canvas's order first,
    // which is fewer pixels than the canvas's.
    const PixelRect area = raster_area_of(cells);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const auto row =
            std::span(frame.raster)
                .subspan(static_cast<std::size_t>(y) * raster_width + area.x, area.width);
        to_canvas_order(row, row);
    }
    frame.changed = shown_part(frame.plan, area);
    sharp_stretch(frame.plan, frame.raster, frame.changed, frame.rgba.data(), size.width,
                  frame.rows);
    frame.size = size;
    return true;
}

}  // namespace kax
