// PNG as far as the icon needs it: the signature, chunks of a big-endian length, a type, the
// data and a CRC; IHDR first; the IDAT chunks together one zlib stream of rows, each row a
// filter byte and its pixels.
#include "backends/window/window_icon.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace kax {

namespace {

constexpr uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk with no data still takes these 12 bytes, so this is both the least room a chunk needs
// and the fixed part of the step to the next one.
constexpr std::size_t chunk_overhead = 12;  // length, type, CRC
constexpr std::size_t header_length = 13;
constexpr uint8_t bit_depth_8 = 8;
constexpr uint8_t colour_rgba = 6;
constexpr int bytes_a_pixel = 4;
// An icon, not a photograph: a bound on what a damaged header can make us allocate.
constexpr uint32_t largest_side = 1024;

// The order gives the values 0 to 4 that PNG stores in a row's filter byte, which unfilter
// compares with them directly.
enum Filter : uint8_t { none, sub, up, average, paeth };

// The caller makes sure that four bytes are there. Each byte is widened before its shift, as a
// plain int could overflow at 24 bits.
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 |
           uint32_t{b[at + 3]};
}

// Picks whichever of left (a), above (b) and above left (c) is nearest to a + b - c; ties go to a,
// then b, as the encoder did. With 10, 20 and 12, p is 18, the distances are 8, 2 and 6, and b is
// taken.
uint8_t paeth_predictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes each row's filter in place; false for a filter that does not exist.
bool unfilter(std::vector<uint8_t>& data, std::size_t row_bytes, uint32_t rows) {
    const std::vector<uint8_t> zero_row(row_bytes, 0);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = data.data() + y * (row_bytes + 1);
        const uint8_t filter = row[0];
        uint8_t* cur = row + 1;
        // One row's stride back and one byte on: the pixels of the row above, past its filter
        // byte. They are already restored, as rows go from the top down.
        const uint8_t* prev = y == 0 ? zero_row.data() : row - row_bytes;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // The same channel of the pixel to the left, already restored; the first pixel of a
            // row has none and counts as 0.
            const int a = i >= bytes_a_pixel ? cur[i - bytes_a_pixel] : 0;
            const int b = prev[i];
            const int c = i >= bytes_a_pixel ? prev[i - bytes_a_pixel] : 0;
            switch (filter) {
                case none:
                    break;
                case sub:
                    cur[i] = static_cast<uint8_t>(cur[i] + a);
                    break;
                case up:
                    cur[i] = static_cast<uint8_t>(cur[i] + b);
                    break;
                case average:
                    // The sum is an int, so it does not wrap before it is halved; only the result
                    // wraps to a byte: 150 + (200 + 100) / 2 = 300 becomes 44.
                    cur[i] = static_cast<uint8_t>(cur[i] + (a + b) / 2);
                    break;
                case paeth:
                    cur[i] = static_cast<uint8_t>(cur[i] + paeth_predictor(a, b, c));
                    break;
                default:
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

// Gathers the header and the compressed data in one pass over the chunks, then inflates, unfilters
// and repacks the pixels.
std::optional<IconImage> read_rgba_png(std::span<const uint8_t> png) {
    if (png.size() < sizeof png_signature ||
        !std::equal(std::begin(png_signature), std::end(png_signature), png.begin())) {
        return std::nullopt;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> compressed;
    for (std::size_t at = sizeof png_signature; at + chunk_overhead <= png.size();) {
        const uint32_t length = be32(png, at);
        // The loop's condition keeps this subtraction from going below zero, and the check keeps
        // the data and the step past it within the file.
        if (length > png.size() - at - chunk_overhead) return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(png.data() + at + 4), 4);
        const std::span<const uint8_t> data = png.subspan(at + 8, length);
        if (type == "IHDR") {
            if (length != header_length) return std::nullopt;
            width = be32(data, 0);
            height = be32(data, 4);
            // Depth, colour type, compression, filter method, interlace.
            if (data[8] != bit_depth_8 || data[9] != colour_rgba || data[10] != 0 ||
                data[11] != 0 || data[12] != 0) {
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            // The stream may be cut between chunks at any byte, so it is joined before it is
            // inflated.
            compressed.insert(compressed.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            break;
        }
        at += chunk_overhead + length;
    }
    // Also catches a file without IHDR, whose sides are still 0, before anything is sized from
    // them.
    if (width == 0 || height == 0 || width > largest_side || height > largest_side) {
        return std::nullopt;
    }
    const std::size_t row_bytes = std::size_t{width} * bytes_a_pixel;
    std::vector<uint8_t> rows((row_bytes + 1) * height);
    // Room on the way in, bytes written on the way out: a stream too short for the header's size
    // shows as a smaller count.
    uLongf got = rows.size();
    if (uncompress(rows.data(), &got, compressed.data(), compressed.size()) != Z_OK ||
        got != rows.size() || !unfilter(rows, row_bytes, height)) {
        return std::nullopt;
    }
    IconImage icon{static_cast<int>(width), static_cast<int>(height), {}};
    icon.pixels.reserve(std::size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* p = rows.data() + y * (row_bytes + 1) + 1;
        for (uint32_t x = 0; x < width; ++x, p += bytes_a_pixel) {
            // From R, G, B, A bytes to one ARGB value: 10 20 30 FF in hex becomes FF102030.
            icon.pixels.push_back(uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 |
                                  uint32_t{p[1]} << 8 | p[2]);
        }
    }
    return icon;
}

}  // namespace kax
