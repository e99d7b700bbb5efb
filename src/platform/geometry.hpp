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

// What the window manager puts around a window's client area (its title bar, its borders).
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// The window's steps of size: 720x540 in halves (1x, 1.5x, 2x, ...), and the smallest size
// it may be made, half of 1x.
inline constexpr PixelSize window_half_step = {shown_picture_size.width / 2,
                                               shown_picture_size.height / 2};
inline constexpr PixelSize smallest_window_size = window_half_step;

// The window's client size at start: the largest of 1x, 1.5x, 2x, 2.5x ... 720x540 that fits
// the work area (the desktop less its panels) with the frame around it; where not even 1x
// fits, the largest 4:3 size that does.
PixelSize starting_window_size(PixelSize work_area, FrameExtents frame);

// Where a window of that client size stands centred in the work area, its frame included:
// the frame's top left corner (where a window manager places a window asked to stand at a
// point), kept on the work area when the window is larger.
struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};
PixelPoint centred_window_position(PixelRect work_area, PixelSize client, FrameExtents frame);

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
