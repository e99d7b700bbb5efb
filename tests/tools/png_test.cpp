// The PNG writer, read back by libpng, the reference decoder: it checks the signature, the
// chunks and their CRCs and the zlib stream, and gives back the pixels.
#include "screenshots/png.hpp"

#include <png.h>

#include <gtest/gtest.h>

namespace kax::shots {
namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    std::string error;
};

Decoded decode(const std::vector<uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded out;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) {
        out.error = image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) {
        out.error = image.message;
    }
    png_image_free(&image);
    return out;
}

TEST(Png, ATinyImageReadsBackPixelForPixel) {
    // Every channel apart, so a swapped or shifted byte shows; an odd width, so a row
    // stride that assumes whole words shows.
    Image image(3, 2);
    const std::vector<uint32_t> pixels = {0xFF123456, 0xFFAA0000, 0xFF00AA00,
                                          0xFF0000AA, 0xFFFFFFFF, 0xFF000000};
    image.pixels = pixels;
    const Decoded back = decode(encode_png(image));
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    std::vector<uint8_t> expected;
    for (const uint32_t p : pixels) {
        expected.insert(expected.end(), {static_cast<uint8_t>(p >> 16),
                                         static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
    EXPECT_EQ(back.rgb, expected);
}

TEST(Png, AFileWithADamagedChunkIsRefused) {
    // The decoder really checks what the writer computed: one flipped byte in the pixel data.
    Image image(4, 4, 0xFFAA0000);
    std::vector<uint8_t> file = encode_png(image);
    file[file.size() - 12 - 5] ^= 0x01;  // inside IDAT, before its CRC and the IEND chunk
    EXPECT_NE(decode(file).error, "");
}

}  // namespace
}  // namespace kax::shots
