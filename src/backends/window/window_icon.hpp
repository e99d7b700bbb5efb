#pragma once
// The window's icon: the PNG the install ships for the desktop, built into the program and
// read here. Only what that file is, is read: 8-bit RGBA, not interlaced; anything else is
// no icon. Pure: bytes in, pixels out.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kax {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // ARGB8888, row after row
};

// The icon built into the program.
std::span<const uint8_t> window_icon_png();

// The pixels of a PNG of 8-bit RGBA; none for a file of any other kind or a damaged one.
std::optional<IconImage> read_rgba_png(std::span<const uint8_t> png);

}  // namespace kax
