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

// The cursor's cell in the raster, where only the cursor's phase changed since the last draw.
std::optional<PixelRect> cursor_cell_alone(const CanvasFrame& frame, const ScreenPicture& picture,
                                           PixelSize size, BlinkPhases phases) {
    if (!frame.drawn || *frame.drawn != picture || frame.size != size) return std::nullopt;
    if (frame.drawn_phases.characters_shown != phases.characters_shown && picture_blinks(picture)) {
        return std::nullopt;
    }
    const int row = std::clamp(picture.cursor.row, 1, screen_rows);
    const int column = std::clamp(picture.cursor.column, 1, screen_columns);
    return PixelRect{(column - 1) * cell_width, (row - 1) * cell_height, cell_width, cell_height};
}

}  // namespace

bool draw_canvas(CanvasFrame& frame, const ScreenPicture& picture, const VgaFont& font,
                 PixelSize size, int64_t microseconds) {
    const BlinkPhases phases = blink_phases_at(microseconds);
    if (frame.drawn && *frame.drawn == picture && frame.drawn_phases == phases &&
        frame.size == size) {
        return false;
    }
    const std::optional<PixelRect> cell = cursor_cell_alone(frame, picture, size, phases);
    const auto pixels = static_cast<std::size_t>(size.width) * size.height;
    frame.raster.resize(raster_pixels);
    frame.shown.resize(pixels);
    frame.rgba.resize(pixels);
    rasterise(picture, font, phases, frame.raster);
    frame.changed = cell ? shown_part(*cell, size) : PixelRect{0, 0, size.width, size.height};
    sharp_stretch(frame.raster, size, frame.shown, frame.changed);
    for (int y = frame.changed.y; y < frame.changed.y + frame.changed.height; ++y) {
        const auto at = static_cast<std::size_t>(y) * size.width + frame.changed.x;
        to_canvas_order(std::span(frame.shown).subspan(at, frame.changed.width),
                        std::span(frame.rgba).subspan(at, frame.changed.width));
    }
    frame.size = size;
    frame.drawn = picture;
    frame.drawn_phases = phases;
    return true;
}

}  // namespace kax
