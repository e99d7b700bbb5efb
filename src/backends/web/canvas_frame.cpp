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

namespace {

// The raster's pixels of an area of cells.
PixelRect raster_rect(CellArea cells) {
    return {(cells.first_column - 1) * cell_width, (cells.first_row - 1) * cell_height,
            (cells.last_column - cells.first_column + 1) * cell_width,
            (cells.last_row - cells.first_row + 1) * cell_height};
}

}  // namespace

bool draw_canvas(CanvasFrame& frame, const ScreenPicture& picture, const VgaFont& font,
                 PixelSize size, int64_t microseconds) {
    const BlinkPhases phases = blink_phases_at(microseconds);
    const bool same_size = frame.drawn && frame.size == size;
    const CellArea cells =
        same_size ? changed_cells(*frame.drawn, frame.drawn_phases, picture, phases) : whole_screen;
    frame.drawn = picture;
    frame.drawn_phases = phases;
    if (cells.empty()) return false;
    const auto pixels = static_cast<std::size_t>(size.width) * size.height;
    frame.raster.resize(raster_pixels);
    frame.shown.resize(pixels);
    frame.rgba.resize(pixels);
    rasterise_area(picture, font, phases, cells, frame.raster);
    frame.changed = shown_part(raster_rect(cells), size);
    sharp_stretch(frame.raster, size, frame.shown, frame.changed);
    for (int y = frame.changed.y; y < frame.changed.y + frame.changed.height; ++y) {
        const auto at = static_cast<std::size_t>(y) * size.width + frame.changed.x;
        to_canvas_order(std::span(frame.shown).subspan(at, frame.changed.width),
                        std::span(frame.rgba).subspan(at, frame.changed.width));
    }
    frame.size = size;
    return true;
}

}  // namespace kax
