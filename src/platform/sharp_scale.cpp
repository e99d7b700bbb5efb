/*
 * Builds a table of taps for each axis, then makes shown pixels from the raster in two passes:
 * across into a scratch buffer, then down into the output. The tables depend on the shown size
 * alone, so one plan serves every frame until that size changes. For a partial redraw, a cell area
 * becomes a raster rectangle, the plan widens that to the shown pixels it reaches, and the stretch
 * remakes just those.
 */
#include "platform/sharp_scale.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace kax {

namespace {

// Along one axis: shown pixel d samples the enlarged picture (source * factor pixels) at
// (d + 1/2) * enlarged / shown - 1/2, here times 2 * shown to stay whole; outside the
// first and last centre the edge repeats. The enlarged pixels are raster pixels repeated.
std::vector<StretchTap> taps(int source, int factor, int shown) {
    std::vector<StretchTap> out(static_cast<std::size_t>(std::max(0, shown)));
    const int enlarged = source * factor;
    const int64_t denominator = 2 * int64_t{shown};
    for (int d = 0; d < shown; ++d) {
        // With source 720, factor 2 and shown 1000, d = 1 gives 3 * 1440 - 1000 = 3320 over 2000:
        // enlarged pixels 1 and 2, raster pixels 0 and 1, remainder 1320, weight 169. For d = 0
        // both enlarged pixels fall in raster pixel 0, so nothing is mixed.
        const int64_t position = (2 * int64_t{d} + 1) * enlarged - shown;
        StretchTap& tap = out[static_cast<std::size_t>(d)];
        if (position <= 0) continue;  // before the first centre: the first pixel alone
        const int first = static_cast<int>(position / denominator);
        // The last centre has no right-hand neighbour; the clamp keeps the tap inside the raster.
        const int second = std::min(first + 1, enlarged - 1);
        tap.first = first / factor;
        tap.second = second / factor;
        if (tap.first == tap.second) continue;  // both in one raster pixel: no mixing
        const int64_t remainder = position % denominator;
        // Adding shown, half the denominator, rounds to nearest, so the weight can reach the full
        // 256.
        tap.weight_second =
            static_cast<uint32_t>((remainder * stretch_weight_whole + shown) / denominator);
    }
    return out;
}

// a and b mixed, b's share weight / 256; two channels at a time in each half of a word.
uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
    if (weight == 0 || a == b) return a;
    constexpr uint32_t pair = 0x00FF00FF;
    constexpr uint32_t half = 0x00800080;  // rounding
    const uint32_t keep = stretch_weight_whole - weight;
    // The two weights add up to 256, so a channel's sum is at most 255 * 256 + 128 and never
    // carries into its neighbour. Mixing 100 and 200 at weight 64 gives 32128 >> 8 = 125.
    const uint32_t rb = (((a & pair) * keep + (b & pair) * weight + half) >> 8) & pair;
    const uint32_t ag =
        ((((a >> 8) & pair) * keep + ((b >> 8) & pair) * weight + half) >> 8) & pair;
    return rb | ag << 8;
}

// The first and last shown pixel along an axis whose taps reach raster pixels first..last.
std::pair<int, int> reach(const std::vector<StretchTap>& taps, int first, int last) {
    // These starting values make an inverted range when no tap matches, which shown_part turns
    // into an empty rectangle.
    int from = static_cast<int>(taps.size());
    int to = -1;
    for (int d = 0; d < static_cast<int>(taps.size()); ++d) {
        const StretchTap& t = taps[static_cast<std::size_t>(d)];
        if (t.second < first || t.first > last) continue;
        from = std::min(from, d);
        to = d;
    }
    return {from, to};
}

}  // namespace

SharpStretch plan_sharp_stretch(PixelSize shown) {
    const Prescale by = sharp_prescale(shown);
    return {shown, taps(raster_width, by.x, shown.width), taps(raster_height, by.y, shown.height)};
}

PixelRect shown_part(const SharpStretch& plan, PixelRect raster_part) {
    // Without this, a zero-width part would still match the taps that straddle its edge.
    if (raster_part.width <= 0 || raster_part.height <= 0) return {};
    const auto [x0, x1] = reach(plan.across, raster_part.x, raster_part.x + raster_part.width - 1);
    const auto [y0, y1] = reach(plan.down, raster_part.y, raster_part.y + raster_part.height - 1);
    if (x1 < x0 || y1 < y0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::size_t stretch_room(const SharpStretch& plan) {
    return static_cast<std::size_t>(raster_height) * static_cast<std::size_t>(plan.shown.width);
}

// The part must lie within plan.shown, as its coordinates index the taps unchecked.
void sharp_stretch(const SharpStretch& plan, std::span<const uint32_t> raster, PixelRect part,
                   uint32_t* out, int pitch, std::vector<uint32_t>& rows) {
    assert(raster.size() == static_cast<std::size_t>(raster_pixels));
    if (part.width <= 0 || part.height <= 0) return;
    const auto& across = plan.across;
    const auto& down = plan.down;
    // Each raster row the part reads, mixed across once.
    const int first_row = down[static_cast<std::size_t>(part.y)].first;
    // Taps never decrease along an axis, so the part's first and last rows bound all the raster
    // rows needed.
    const int last_row = down[static_cast<std::size_t>(part.y + part.height - 1)].second;
    rows.resize(static_cast<std::size_t>((last_row - first_row + 1) * part.width));
    for (int r = first_row; r <= last_row; ++r) {
        const uint32_t* source = raster.data() + static_cast<std::ptrdiff_t>(r) * raster_width;
        uint32_t* row = rows.data() + static_cast<std::ptrdiff_t>(r - first_row) * part.width;
        for (int x = 0; x < part.width; ++x) {
            const StretchTap& t = across[static_cast<std::size_t>(part.x + x)];
            row[x] = mix(source[t.first], source[t.second], t.weight_second);
        }
    }
    for (int y = 0; y < part.height; ++y) {
        const StretchTap& t = down[static_cast<std::size_t>(part.y + y)];
        const uint32_t* a =
            rows.data() + static_cast<std::ptrdiff_t>(t.first - first_row) * part.width;
        const uint32_t* b =
            rows.data() + static_cast<std::ptrdiff_t>(t.second - first_row) * part.width;
        uint32_t* to = out + static_cast<std::ptrdiff_t>(part.y + y) * pitch + part.x;
        // An unmixed row needs only its first raster row, so it is copied whole.
        if (t.weight_second == 0) {
            std::copy_n(a, part.width, to);
            continue;
        }
        for (int x = 0; x < part.width; ++x) to[x] = mix(a[x], b[x], t.weight_second);
    }
}

void sharp_stretch(std::span<const uint32_t> raster, PixelSize shown, std::span<uint32_t> out,
                   std::optional<PixelRect> only) {
    assert(out.size() == static_cast<std::size_t>(shown.width) * shown.height);
    const SharpStretch plan = plan_sharp_stretch(shown);
    std::vector<uint32_t> rows;
    // Pixels outside the given part keep what out already held.
    sharp_stretch(plan, raster, only.value_or(PixelRect{0, 0, shown.width, shown.height}),
                  out.data(), shown.width, rows);
}

PixelRect raster_area_of(CellArea cells) {
    if (cells.empty()) return {};
    // Cells count from 1 and pixels from 0: columns 3 to 4 of row 2 give x 18, y 16, width 18,
    // height 16.
    return {(cells.first_column - 1) * cell_width, (cells.first_row - 1) * cell_height,
            (cells.last_column - cells.first_column + 1) * cell_width,
            (cells.last_row - cells.first_row + 1) * cell_height};
}

}  // namespace kax
