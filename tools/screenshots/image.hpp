#pragma once
// A picture in pixels, as the rasteriser draws it: ARGB8888, row after row.
#include <cstdint>
#include <vector>

namespace kax::shots {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, the top row first

    Image() = default;
    Image(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    uint32_t at(int x, int y) const { return pixels[index(x, y)]; }
    uint32_t& at(int x, int y) { return pixels[index(x, y)]; }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

}  // namespace kax::shots
