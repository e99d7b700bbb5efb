#pragma once
// What the sharp stretch should give, worked out the plain way for the tests to hold it
// against: the raster enlarged by the whole factors, then filtered bilinearly, sampled at
// the pixel centres of the shown size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/raster.hpp"

namespace kax::test {

// Pixel (x, y) of the raster shown at `shown`, opaque.
inline uint32_t sharp_reference_pixel(const std::vector<uint32_t>& raster, PixelSize shown,
                                      Prescale by, int x, int y) {
    const PixelSize big = prescaled_size(by);
    const auto at = [&](int px, int py) {
        return raster[static_cast<std::size_t>((py / by.y) * raster_width + px / by.x)];
    };
    const double sx = std::clamp((x + 0.5) * big.width / shown.width - 0.5, 0.0,
                                 static_cast<double>(big.width - 1));
    const double sy = std::clamp((y + 0.5) * big.height / shown.height - 0.5, 0.0,
                                 static_cast<double>(big.height - 1));
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, big.width - 1), y1 = std::min(y0 + 1, big.height - 1);
    const double fx = sx - x0, fy = sy - y0;
    uint32_t pixel = 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        const auto c = [&](int px, int py) { return (at(px, py) >> shift) & 0xFF; };
        const double top = c(x0, y0) * (1 - fx) + c(x1, y0) * fx;
        const double bottom = c(x0, y1) * (1 - fx) + c(x1, y1) * fx;
        pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return pixel;
}

}  // namespace kax::test
