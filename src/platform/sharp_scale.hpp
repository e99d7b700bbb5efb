#pragma once
// The sharp stretch of the 720x400 picture to the size it is shown at: enlarged by whole
// factors, nearest neighbour, to at least that size (geometry.hpp's sharp_prescale), and only
// that smoothed down by a bilinear filter sampled at pixel centres, as a renderer's linear
// filter samples a texture, so that each pixel edge blurs over at most one pixel. Both steps
// are taken at once from the raster, each shown pixel a mix of at most 2x2 raster pixels by
// weights in 1/256ths (within 2 colour levels of the exact filter), and only the part of the
// picture that a changed part of the raster reaches need be made again. Whole-number
// arithmetic: the same pixels on every machine. Pure.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/raster.hpp"

namespace kax {

// One shown pixel's two raster neighbours along an axis, and the second one's share of it
// out of stretch_weight_whole.
struct StretchTap {
    int first = 0;
    int second = 0;
    uint32_t weight_second = 0;
};
inline constexpr uint32_t stretch_weight_whole = 256;

// The taps of a picture shown at one size, worked out once for every frame at that size.
struct SharpStretch {
    PixelSize shown;
    std::vector<StretchTap> across;  // one a shown column
    std::vector<StretchTap> down;    // one a shown row
};

SharpStretch plan_sharp_stretch(PixelSize shown);

// The shown pixels that depend on a rectangle of raster pixels (those pixels and the ones
// that blend with them); empty when that is empty.
PixelRect shown_part(const SharpStretch& plan, PixelRect raster_part);

// Makes the shown pixels of a part of the picture from the raster (raster_pixels ARGB8888, or
// any order of four 8-bit channels): out is the shown picture's top left pixel, pitch the
// pixels from one of its rows to the next. rows is room for the raster rows mixed across,
// kept by the caller from one call to the next (stretch_room of the plan holds any part).
void sharp_stretch(const SharpStretch& plan, std::span<const uint32_t> raster, PixelRect part,
                   uint32_t* out, int pitch, std::vector<uint32_t>& rows);
std::size_t stretch_room(const SharpStretch& plan);

// The same for a picture of its own, shown.width * shown.height pixels row after row: the
// whole of it, or only the pixels inside `only` where that is given.
void sharp_stretch(std::span<const uint32_t> raster, PixelSize shown, std::span<uint32_t> out,
                   std::optional<PixelRect> only = std::nullopt);

// The raster pixels of a rectangle of cells.
PixelRect raster_area_of(CellArea cells);

}  // namespace kax
