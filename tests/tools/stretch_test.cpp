// The 4:3 stretch: the shown size, no colour drift, and the sharp way's promise that an
// edge blurs over at most one pixel row.
#include "screenshots/stretch.hpp"

#include <gtest/gtest.h>

#include "platform/geometry.hpp"

namespace kax::shots {
namespace {

constexpr uint32_t red = 0xFFAA0000;
constexpr uint32_t black = 0xFF000000;

// The raster's size, bands of rows in turn red and black, band_rows each.
Image bands(int band_rows) {
    Image image(raster_width, raster_height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.at(x, y) = (y / band_rows) % 2 == 0 ? red : black;
        }
    }
    return image;
}

bool row_is(const Image& image, int y, uint32_t colour) {
    for (int x = 0; x < image.width; ++x) {
        if (image.at(x, y) != colour) return false;
    }
    return true;
}

TEST(Stretch, OneColourStaysExactlyThatColourAtTheShownSize) {
    const Image shown = as_shown(Image(raster_width, raster_height, 0xFF55FFFF));
    ASSERT_EQ(shown.width, shown_picture_size.width);
    ASSERT_EQ(shown.height, shown_picture_size.height);
    for (const uint32_t p : shown.pixels) ASSERT_EQ(p, 0xFF55FFFFu);
}

TEST(Stretch, EachEdgeBlursOverAtMostOneRow) {
    // Bands of two and three scan lines and of a whole cell: the edges land on every
    // fraction of the 1.35 rows a raster row becomes, far enough apart to tell one edge's
    // blur from the next one's.
    for (const int band_rows : {2, 3, 16}) {
        const Image shown = as_shown(bands(band_rows));
        int mixed_in_a_row = 0;
        for (int y = 0; y < shown.height; ++y) {
            const bool pure = row_is(shown, y, red) || row_is(shown, y, black);
            mixed_in_a_row = pure ? 0 : mixed_in_a_row + 1;
            ASSERT_LE(mixed_in_a_row, 1) << "bands of " << band_rows << ", row " << y;
        }
        // The first edge, after band_rows raster rows, at 1.35 times that.
        const int edge = band_rows * shown.height / raster_height;
        EXPECT_TRUE(row_is(shown, edge - 1, red)) << "bands of " << band_rows;
        EXPECT_TRUE(row_is(shown, edge + 1, black)) << "bands of " << band_rows;
    }
}

}  // namespace
}  // namespace kax::shots
