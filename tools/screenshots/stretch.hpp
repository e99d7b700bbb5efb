#pragma once
// The picture as a player sees it in the window: 720x400 stretched to the 4:3 of a PC
// monitor (720x540) the sharp way, as the window does it: enlarged by whole factors, nearest
// neighbour, then smoothed down to the shown size.
#include "platform/geometry.hpp"
#include "screenshots/image.hpp"

namespace kax::shots {

// Each pixel repeated p.x times across and p.y times down.
Image enlarge(const Image& image, Prescale p);

// Bilinear resampling to the size, sampled at pixel centres as a renderer's linear filter
// samples a texture; whole-number arithmetic, so every run gives the same pixels.
Image smooth_scale(const Image& image, PixelSize size);

// The rasteriser's 720x400 as the window shows it at 720x540.
Image as_shown(const Image& raster);

}  // namespace kax::shots
