#include "screenshots/stretch.hpp"

#include <array>
#include <vector>

namespace kax::shots {

namespace {

// One output pixel's two neighbours along an axis and the weight of the second, out of
// 2 * shown (the denominator of a centre's position).
struct Tap {
    int first = 0;
    int second = 0;
    int64_t weight_second = 0;
};

// Output pixel d (of shown) samples the source (of source) at (d + 1/2) * source / shown - 1/2,
// here times 2 * shown to stay whole; outside the first and last centre the edge repeats.
std::vector<Tap> taps(int source, int shown) {
    std::vector<Tap> out(static_cast<std::size_t>(shown));
    const int64_t denominator = 2 * int64_t{shown};
    for (int d = 0; d < shown; ++d) {
        const int64_t position = (2 * int64_t{d} + 1) * source - shown;
        Tap& tap = out[static_cast<std::size_t>(d)];
        if (position <= 0) continue;  // before the first centre: the first pixel alone
        tap.first = static_cast<int>(position / denominator);
        tap.second = tap.first + 1;
        tap.weight_second = position % denominator;
        if (tap.second >= source) tap = {source - 1, source - 1, 0};
    }
    return out;
}

uint32_t channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFFu;
}

}  // namespace

Image enlarge(const Image& image, Prescale p) {
    Image out(image.width * p.x, image.height * p.y);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / p.x, y / p.y);
    }
    return out;
}

Image smooth_scale(const Image& image, PixelSize size) {
    const std::vector<Tap> across = taps(image.width, size.width);
    const std::vector<Tap> down = taps(image.height, size.height);
    const int64_t wx_total = 2 * int64_t{size.width};
    const int64_t wy_total = 2 * int64_t{size.height};
    const int64_t total = wx_total * wy_total;
    Image out(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        const Tap& ty = down[static_cast<std::size_t>(y)];
        const std::array<int, 2> rows = {ty.first, ty.second};
        const std::array<int64_t, 2> wy = {wy_total - ty.weight_second, ty.weight_second};
        for (int x = 0; x < size.width; ++x) {
            const Tap& tx = across[static_cast<std::size_t>(x)];
            const std::array<int, 2> columns = {tx.first, tx.second};
            const std::array<int64_t, 2> wx = {wx_total - tx.weight_second, tx.weight_second};
            uint32_t pixel = 0xFF000000u;
            for (const int shift : {16, 8, 0}) {
                int64_t sum = 0;
                for (int j = 0; j < 2; ++j) {
                    for (int i = 0; i < 2; ++i) {
                        sum += wy[j] * wx[i] * channel(image.at(columns[i], rows[j]), shift);
                    }
                }
                pixel |= static_cast<uint32_t>((sum + total / 2) / total) << shift;
            }
            out.at(x, y) = pixel;
        }
    }
    return out;
}

Image as_shown(const Image& raster) {
    return smooth_scale(enlarge(raster, sharp_prescale(shown_picture_size)), shown_picture_size);
}

}  // namespace kax::shots
