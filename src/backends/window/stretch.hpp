#pragma once
// The sharp stretch made on the processor: the raster enlarged by whole factors (nearest
// neighbour, sharp_prescale) and smoothed down to the letterbox by a bilinear filter sampled
// at pixel centres, as a renderer's linear filter samples a texture. Both steps are taken at
// once from the raster, each shown pixel a mix of at most 2x2 raster pixels, and only the
// part of the letterbox that a changed part of the raster reaches is made again. Pure.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/geometry.hpp"

namespace kax {

// One shown pixel's two raster neighbours along an axis, and the second one's share of it
// out of stretch_weight_whole.
struct StretchTap {
    int first = 0;
    int second = 0;
    uint32_t weight_second = 0;
};
inline constexpr uint32_t stretch_weight_whole = 256;

struct SharpStretch {
    PixelSize shown;
    std::vector<StretchTap> across;  // one a shown column
    std::vector<StretchTap> down;    // one a shown row
};

// The taps for a letterbox of that size.
SharpStretch plan_sharp_stretch(PixelSize shown);

// The shown pixels, in the letterbox's own coordinates, that depend on a rectangle of raster
// pixels; empty when that is empty.
PixelRect shown_area(const SharpStretch& plan, PixelRect raster_area);

// Makes the shown pixels of an area of the letterbox from the raster (raster_pixels ARGB8888):
// out is the letterbox's top left pixel, pitch the pixels from one of its rows to the next.
// rows is room for the raster rows mixed across, kept by the caller (stretch_room of the plan
// holds any area).
void stretch_area(const SharpStretch& plan, std::span<const uint32_t> raster, PixelRect area,
                  uint32_t* out, int pitch, std::vector<uint32_t>& rows);
std::size_t stretch_room(const SharpStretch& plan);

// The raster pixels of a rectangle of cells.
PixelRect raster_area_of(CellArea cells);

}  // namespace kax
