/*
 * Stateless integer arithmetic that turns a work area into a window size and position, and a
 * window into the picture's rectangle and enlargement factors. The starting size falls back on the
 * letterbox calculation when 1x does not fit. Divisions round down, except for the enlargement
 * factors, which round up.
 */
#include "platform/geometry.hpp"

#include <algorithm>

namespace kax {

PixelSize starting_window_size(PixelSize work_area, FrameExtents frame) {
    const PixelSize room = {work_area.width - frame.left - frame.right,
                            work_area.height - frame.top - frame.bottom};
    // The tighter axis decides: room of 1900x1000 gives min(5, 3) = 3 half steps, so 1080x810.
    const int half_steps =
        std::min(room.width / window_half_step.width, room.height / window_half_step.height);
    constexpr int one_times = 2;  // half steps
    // Negative room also lands here, and letterbox clamps it to zero.
    if (half_steps < one_times) {
        const PixelRect fit = letterbox(room);
        return {fit.width, fit.height};
    }
    return {window_half_step.width * half_steps, window_half_step.height * half_steps};
}

PixelPoint centred_window_position(PixelRect work_area, PixelSize client, FrameExtents frame) {
    const int outer_width = client.width + frame.left + frame.right;
    const int outer_height = client.height + frame.top + frame.bottom;
    return {work_area.x + std::max(0, (work_area.width - outer_width) / 2),
            work_area.y + std::max(0, (work_area.height - outer_height) / 2)};
}

PixelRect letterbox(PixelSize window) {
    const int w = std::max(0, window.width);
    const int h = std::max(0, window.height);
    // Rounded down, so the rectangle always fits.
    if (w * display_aspect_height > h * display_aspect_width) {
        // A 1000x600 window gives width 800 and x = 100.
        const int width = h * display_aspect_width / display_aspect_height;
        return {(w - width) / 2, 0, width, h};
    }
    const int height = w * display_aspect_height / display_aspect_width;
    return {0, (h - height) / 2, w, height};
}

Prescale sharp_prescale(PixelSize shown) {
    const auto factor = [](int target, int source) {
        // Rounds up, at least 1: 1080x810 gives factors 2 and 3.
        return std::max(1, (target + source - 1) / source);
    };
    return {factor(shown.width, raster_width), factor(shown.height, raster_height)};
}

}  // namespace kax
