#include "platform/sharp_scale.hpp"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace kax {

namespace {

// One output pixel's two neighbours along an axis (in the source, past the enlargement) and
// the weight of the second, out of 2 * shown (the denominator of a centre's position).
struct Tap {
    int first = 0;
    int second = 0;
    uint64_t weight_second = 0;
};

// Output pixel d (of shown) samples the enlarged source (of source * factor) at
// (d + 1/2) * enlarged / shown - 1/2, here times 2 * shown to stay whole; outside the first
// and last centre the edge repeats.
std::vector<Tap> taps(int source, int factor, int shown) {
    const int enlarged = source * factor;
    std::vector<Tap> out(static_cast<std::size_t>(shown));
    const int64_t denominator = 2 * int64_t{shown};
    for (int d = 0; d < shown; ++d) {
        const int64_t position = (2 * int64_t{d} + 1) * enlarged - shown;
        Tap& tap = out[static_cast<std::size_t>(d)];
        if (position <= 0) continue;  // before the first centre: the first pixel alone
        int first = static_cast<int>(position / denominator);
        int second = first + 1;
        tap.weight_second = static_cast<uint64_t>(position % denominator);
        if (second >= enlarged) {
            first = second = enlarged - 1;
            tap.weight_second = 0;
        }
        tap.first = first / factor;
        tap.second = second / factor;
    }
    return out;
}

uint64_t channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

// The output pixels along an axis whose taps reach source pixels first to last.
std::pair<int, int> reached(const std::vector<Tap>& taps, int first, int last) {
    int from = static_cast<int>(taps.size()), to = -1;
    for (int d = 0; d < static_cast<int>(taps.size()); ++d) {
        const Tap& t = taps[static_cast<std::size_t>(d)];
        if (t.second >= first && t.first <= last) {
            from = std::min(from, d);
            to = std::max(to, d);
        }
    }
    return {from, to};
}

}  // namespace

PixelRect shown_part(PixelRect raster_part, PixelSize shown) {
    const Prescale p = sharp_prescale(shown);
    const auto [x0, x1] = reached(taps(raster_width, p.x, shown.width), raster_part.x,
                                  raster_part.x + raster_part.width - 1);
    const auto [y0, y1] = reached(taps(raster_height, p.y, shown.height), raster_part.y,
                                  raster_part.y + raster_part.height - 1);
    if (x1 < x0 || y1 < y0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void smooth_resample(std::span<const uint32_t> source, PixelSize source_size, Prescale enlarge,
                     PixelSize size, std::span<uint32_t> out, std::optional<PixelRect> only) {
    assert(source.size() == static_cast<std::size_t>(source_size.width) * source_size.height);
    assert(out.size() == static_cast<std::size_t>(size.width) * size.height);
    const std::vector<Tap> across = taps(source_size.width, enlarge.x, size.width);
    const std::vector<Tap> down = taps(source_size.height, enlarge.y, size.height);
    const uint64_t wx_total = 2 * static_cast<uint64_t>(size.width);
    const uint64_t wy_total = 2 * static_cast<uint64_t>(size.height);
    const uint64_t total = wx_total * wy_total;
    const auto row_of = [&](int y) {
        return source.data() + static_cast<std::size_t>(y) * source_size.width;
    };
    const PixelRect part = only.value_or(PixelRect{0, 0, size.width, size.height});
    for (int y = part.y; y < part.y + part.height; ++y) {
        const Tap& ty = down[static_cast<std::size_t>(y)];
        const uint32_t* rows[2] = {row_of(ty.first), row_of(ty.second)};
        const uint64_t wy[2] = {wy_total - ty.weight_second, ty.weight_second};
        uint32_t* to = out.data() + static_cast<std::size_t>(y) * size.width + part.x;
        for (int x = part.x; x < part.x + part.width; ++x) {
            const Tap& tx = across[static_cast<std::size_t>(x)];
            const int columns[2] = {tx.first, tx.second};
            const uint64_t wx[2] = {wx_total - tx.weight_second, tx.weight_second};
            uint32_t pixel = 0;
            for (const int shift : {24, 16, 8, 0}) {
                uint64_t sum = 0;
                for (int j = 0; j < 2; ++j) {
                    for (int i = 0; i < 2; ++i) {
                        sum += wy[j] * wx[i] * channel(rows[j][columns[i]], shift);
                    }
                }
                pixel |= static_cast<uint32_t>((sum + total / 2) / total) << shift;
            }
            *to++ = pixel;
        }
    }
}

void sharp_stretch(std::span<const uint32_t> raster, PixelSize shown, std::span<uint32_t> out,
                   std::optional<PixelRect> only) {
    smooth_resample(raster, {raster_width, raster_height}, sharp_prescale(shown), shown, out, only);
}

}  // namespace kax
