// PNG: the signature, then chunks of a big-endian length, a four-letter type, the data and
// the CRC-32 of type and data. IHDR describes the image, IDAT holds one zlib stream of the
// rows (each behind its filter byte), IEND closes the file.
#include "screenshots/png.hpp"

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace kax::shots {

namespace {

constexpr std::array<uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t bit_depth = 8;
constexpr uint8_t colour_type_rgb = 2;
constexpr uint8_t compression_deflate = 0;
constexpr uint8_t filter_method_adaptive = 0;
constexpr uint8_t interlace_none = 0;
constexpr uint8_t row_filter_none = 0;
constexpr int rgb_bytes = 3;

void append_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(value >> shift));
}

void append_chunk(std::vector<uint8_t>& out, std::string_view type,
                  const std::vector<uint8_t>& data) {
    append_u32(out, static_cast<uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
    append_u32(out, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> header(const Image& image) {
    std::vector<uint8_t> data;
    append_u32(data, static_cast<uint32_t>(image.width));
    append_u32(data, static_cast<uint32_t>(image.height));
    data.insert(data.end(), {bit_depth, colour_type_rgb, compression_deflate,
                             filter_method_adaptive, interlace_none});
    return data;
}

// The rows as the filter stage hands them to zlib: a filter byte, then R, G, B per pixel.
std::vector<uint8_t> filtered_rows(const Image& image) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (1 + image.width * rgb_bytes));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(row_filter_none);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p)});
        }
    }
    return raw;
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    out.resize(size);
    return out;
}

}  // namespace

std::vector<uint8_t> encode_png(const Image& image) {
    std::vector<uint8_t> out(png_signature.begin(), png_signature.end());
    append_chunk(out, "IHDR", header(image));
    append_chunk(out, "IDAT", compressed(filtered_rows(image)));
    append_chunk(out, "IEND", {});
    return out;
}

}  // namespace kax::shots
