/*
 * Turns rows of ARGB pixels into a screen's pixel values. Two makers fill a ScreenPixels, one with
 * channel tables, the other with colour cells; convert_row picks the conversion by whether cells
 * are there and runs it over the row at the given pixel width. The cell path also writes to the
 * ScreenPixels, which remembers the last colour from row to row.
 */
#include "backends/window/screen_pixels.hpp"

#include <bit>
#include <cstring>

#include "platform/display.hpp"

namespace kax {

namespace {

// Each 8-bit value of a channel as its part of the pixel under the mask.
std::array<uint32_t, 256> channel_table(uint32_t mask) {
    std::array<uint32_t, 256> table{};
    // An empty mask has no lowest bit: the shift would be 32, undefined for a 32-bit value.
    if (mask == 0) return table;
    const int shift = std::countr_zero(mask);
    const int bits = std::countr_one(mask >> shift);
    for (uint32_t v = 0; v < table.size(); ++v) {
        uint32_t value = 0;
        // Each round appends up to 8 bits, taken from the top of v. Under mask 0xF800 (5 bits)
        // 0x80 gives 16, placed as 0x8000; under a 10-bit mask it gives 0x80 << 2 | 0x80 >> 6 =
        // 514, and 0xFF gives the full 1023.
        for (int left = bits; left > 0; left -= 8) {
            value = left >= 8 ? (value << 8) | v : (value << left) | (v >> (8 - left));
        }
        table[v] = (value << shift) & mask;
    }
    return table;
}

int channel(uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

uint32_t true_colour(const ScreenPixels& p, uint32_t argb) {
    return p.red[(argb >> 16) & 0xFF] | p.green[(argb >> 8) & 0xFF] | p.blue[argb & 0xFF];
}

uint32_t colour_cell(ScreenPixels& p, uint32_t argb) {
    const uint32_t rgb = argb & 0xFFFFFF;
    // looked_up tells an empty memory from a remembered black, which is 0 as well. Alpha is
    // dropped above, so a change in it alone costs no new search.
    if (!p.looked_up || rgb != p.last_rgb) {
        p.last_rgb = rgb;
        p.last_cell = (*p.cells)[static_cast<std::size_t>(nearest_pc_colour(rgb))];
        p.looked_up = true;
    }
    return p.last_cell;
}

template <int bytes, typename Pixel>
void write_row(std::span<const uint32_t> argb, uint8_t* out, Pixel pixel) {
    for (const uint32_t c : argb) {
        const uint32_t value = pixel(c);
        if constexpr (bytes == 1) {
            *out = static_cast<uint8_t>(value);
        } else if constexpr (bytes == 2) {
            const auto v = static_cast<uint16_t>(value);
            // Copied as bytes, since out need not be aligned for the wider type.
            std::memcpy(out, &v, sizeof v);
        } else if constexpr (bytes == 4) {
            std::memcpy(out, &value, sizeof value);
        } else if constexpr (std::endian::native == std::endian::little) {
            // Storing a whole uint32_t would run one byte past the pixel, and past the row at its
            // end, so the low three bytes go singly, in the machine's order.
            out[0] = static_cast<uint8_t>(value);
            out[1] = static_cast<uint8_t>(value >> 8);
            out[2] = static_cast<uint8_t>(value >> 16);
        } else {
            out[0] = static_cast<uint8_t>(value >> 16);
            out[1] = static_cast<uint8_t>(value >> 8);
            out[2] = static_cast<uint8_t>(value);
        }
        out += bytes;
    }
}

template <typename Pixel>
void write_row(std::span<const uint32_t> argb, int bytes_per_pixel, uint8_t* out, Pixel pixel) {
    // The width is chosen once a row, which keeps the switch out of the loop over the pixels.
    switch (bytes_per_pixel) {
        case 1:
            return write_row<1>(argb, out, pixel);
        case 2:
            return write_row<2>(argb, out, pixel);
        case 3:
            return write_row<3>(argb, out, pixel);
        default:
            return write_row<4>(argb, out, pixel);
    }
}

}  // namespace

ScreenPixels true_colour_pixels(ChannelMasks masks) {
    ScreenPixels p;
    p.red = channel_table(masks.red);
    p.green = channel_table(masks.green);
    p.blue = channel_table(masks.blue);
    return p;
}

ScreenPixels colour_cell_pixels(const std::array<uint32_t, 16>& cells) {
    ScreenPixels p;
    p.cells = cells;
    return p;
}

int nearest_pc_colour(uint32_t argb) {
    int nearest = 0;
    int nearest_distance = 0;
    for (int i = 0; i < static_cast<int>(pc_palette.size()); ++i) {
        int distance = 0;
        for (const int shift : {16, 8, 0}) {
            const int d =
                channel(argb, shift) - channel(pc_palette[static_cast<std::size_t>(i)], shift);
            distance += d * d;
        }
        // Strictly less, so the first of equals stays; entry 0 sets the first distance. The sum is
        // at most 3 * 255 * 255 = 195075, well within an int.
        if (i == 0 || distance < nearest_distance) {
            nearest = i;
            nearest_distance = distance;
        }
    }
    return nearest;
}

void convert_row(ScreenPixels& pixels, std::span<const uint32_t> argb, int bytes_per_pixel,
                 uint8_t* out) {
    if (pixels.cells) {
        write_row(argb, bytes_per_pixel, out, [&](uint32_t c) { return colour_cell(pixels, c); });
    } else {
        write_row(argb, bytes_per_pixel, out, [&](uint32_t c) { return true_colour(pixels, c); });
    }
}

}  // namespace kax
