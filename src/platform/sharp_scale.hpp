#pragma once
// The sharp stretch of the 720x400 picture to the size it is shown at: enlarged by whole
// factors, nearest neighbour, to at least that size (geometry.hpp's sharp_prescale), and only
// that smoothed down, bilinearly, so that each pixel edge blurs over at most one pixel.
// Whole-number arithmetic: the same pixels on every machine.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/geometry.hpp"

namespace kax {

// The source (source_size, row after row) enlarged by the factors, then resampled to size
// bilinearly, sampled at pixel centres as a renderer's linear filter samples a texture; out
// holds size.width * size.height pixels. ARGB or any order of four 8-bit channels.
// Only the output pixels inside `only` are written, where it is given.
void smooth_resample(std::span<const uint32_t> source, PixelSize source_size, Prescale enlarge,
                     PixelSize size, std::span<uint32_t> out,
                     std::optional<PixelRect> only = std::nullopt);

// The rasteriser's 720x400 picture as shown at a size (or only a part of it).
void sharp_stretch(std::span<const uint32_t> raster, PixelSize shown, std::span<uint32_t> out,
                   std::optional<PixelRect> only = std::nullopt);

// The part of the shown picture that a part of the raster reaches (its pixels and those that
// blend with them).
PixelRect shown_part(PixelRect raster_part, PixelSize shown);

}  // namespace kax
