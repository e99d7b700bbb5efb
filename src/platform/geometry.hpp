#pragma once
// The window's geometry: the 720x400 picture shown at the 4:3 of a PC monitor, each picture
// row 1.35 times as tall as a column is wide. Pure arithmetic on pixel sizes.
#include "platform/raster.hpp"

namespace kax {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The picture as the monitor shows it: 4:3.
inline constexpr int display_aspect_width = 4;
inline constexpr int display_aspect_height = 3;
inline constexpr PixelSize shown_picture_size = {
    raster_width, raster_width* display_aspect_height / display_aspect_width};  // 720x540

// The window's size at start: the largest whole multiple of 720x540 that fits the desktop;
// on a desktop smaller than that, the largest 4:3 size that fits.
PixelSize starting_window_size(PixelSize desktop);

// Where the picture goes in a window of that many pixels: the largest 4:3 rectangle,
// centred; the rest shows the border colour.
PixelRect letterbox(PixelSize window);

// The sharp stretch to a letterbox of that size: the picture is first enlarged by these
// whole factors, nearest neighbour, to at least the letterbox's size, and only that is
// smoothed down to the letterbox, so each pixel edge blurs over at most one pixel.
struct Prescale {
    int x = 1;
    int y = 1;
    bool operator==(const Prescale&) const = default;
};
Prescale sharp_prescale(PixelSize shown);

inline PixelSize prescaled_size(Prescale p) {
    return {raster_width * p.x, raster_height * p.y};
}

}  // namespace kax
