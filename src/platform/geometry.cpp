#include "platform/geometry.hpp"

#include <algorithm>

namespace kax {

PixelSize starting_window_size(PixelSize desktop) {
    const int multiple = std::min(desktop.width / shown_picture_size.width,
                                  desktop.height / shown_picture_size.height);
    if (multiple < 1) {
        const PixelRect fit = letterbox(desktop);
        return {fit.width, fit.height};
    }
    return {shown_picture_size.width * multiple, shown_picture_size.height * multiple};
}

PixelRect letterbox(PixelSize window) {
    const int w = std::max(0, window.width);
    const int h = std::max(0, window.height);
    // Rounded down, so the rectangle always fits.
    if (w * display_aspect_height > h * display_aspect_width) {
        const int width = h * display_aspect_width / display_aspect_height;
        return {(w - width) / 2, 0, width, h};
    }
    const int height = w * display_aspect_height / display_aspect_width;
    return {0, (h - height) / 2, w, height};
}

Prescale sharp_prescale(PixelSize shown) {
    const auto factor = [](int target, int source) {
        return std::max(1, (target + source - 1) / source);
    };
    return {factor(shown.width, raster_width), factor(shown.height, raster_height)};
}

}  // namespace kax
