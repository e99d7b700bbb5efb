// The sharp stretch: against a bilinear filter of the whole-factor enlargement sampled at
// pixel centres (as a renderer's), and a part made again alone giving the very pixels of the
// whole, drawn into a window's surface or into a picture of its own.
#include "platform/sharp_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "sharp_reference.hpp"

namespace kax {
namespace {

// Cells of random colours, as text is: runs of pixels of one colour and sharp edges.
std::vector<uint32_t> random_raster(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> raster(raster_pixels);
    for (int y = 0; y < raster_height; ++y) {
        for (int x = 0; x < raster_width; ++x) {
            raster[static_cast<std::size_t>(y * raster_width + x)] =
                random() % 3 == 0 ? 0xFF000000u | (random() & 0xFFFFFF) : 0xFFAA0000u;
        }
    }
    return raster;
}

int channel_difference(uint32_t a, uint32_t b) {
    int most = 0;
    for (const int shift : {24, 16, 8, 0}) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    }
    return most;
}

std::vector<uint32_t> stretched(const std::vector<uint32_t>& raster, const SharpStretch& plan,
                                PixelRect area) {
    std::vector<uint32_t> out(static_cast<std::size_t>(plan.shown.width * plan.shown.height));
    std::vector<uint32_t> rows;
    sharp_stretch(plan, raster, area, out.data(), plan.shown.width, rows);
    return out;
}

TEST(SharpStretch, MatchesTheRenderersFilterAtEverySize) {
    const std::vector<uint32_t> raster = random_raster(1);
    for (const PixelSize shown : {PixelSize{720, 540}, PixelSize{1080, 810}, PixelSize{1440, 1080},
                                  PixelSize{1000, 750}, PixelSize{360, 270}, PixelSize{720, 400}}) {
        const SharpStretch plan = plan_sharp_stretch(shown);
        const std::vector<uint32_t> out =
            stretched(raster, plan, {0, 0, shown.width, shown.height});
        const Prescale by = sharp_prescale(shown);
        int worst = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                worst = std::max(worst, channel_difference(
                                            out[static_cast<std::size_t>(y * shown.width + x)],
                                            test::sharp_reference_pixel(raster, shown, by, x, y)));
            }
        }
        EXPECT_LE(worst, 2) << shown.width << "x" << shown.height;
    }
}

TEST(SharpStretch, AnAreaMadeAgainIsWhatTheWholeGives) {
    const PixelSize shown{1080, 810};
    const SharpStretch plan = plan_sharp_stretch(shown);
    std::vector<uint32_t> raster = random_raster(2);
    std::vector<uint32_t> out = stretched(raster, plan, {0, 0, shown.width, shown.height});
    // Cells change: the cursor's at row 10, column 3, and a block of rows at the bottom right.
    for (const CellArea cells :
         {CellArea{10, 3, 10, 3}, CellArea{20, 60, 25, 80}, CellArea{1, 1, 1, 1}}) {
        const PixelRect area = raster_area_of(cells);
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                raster[static_cast<std::size_t>(y * raster_width + x)] ^= 0x00FFFFFF;
            }
        }
        std::vector<uint32_t> rows;
        sharp_stretch(plan, raster, shown_part(plan, area), out.data(), shown.width, rows);
        EXPECT_EQ(out, stretched(raster, plan, {0, 0, shown.width, shown.height}))
            << "cells from row " << cells.first_row << ", column " << cells.first_column;
    }
    EXPECT_EQ(shown_part(plan, {}), PixelRect{});
}

TEST(SharpStretch, APictureOfItsOwnOrASurfaceAroundItGetTheSamePixels) {
    const PixelSize shown{1000, 750};
    const std::vector<uint32_t> raster = random_raster(3);
    std::vector<uint32_t> picture(static_cast<std::size_t>(shown.width * shown.height));
    sharp_stretch(raster, shown, picture);
    // A window's surface, wider and taller than the letterbox drawn into it.
    constexpr uint32_t untouched = 0x12345678;
    const PixelRect box{50, 5, shown.width, shown.height};
    const int pitch = box.x * 2 + shown.width;
    std::vector<uint32_t> surface(static_cast<std::size_t>(pitch * (box.y * 2 + shown.height)),
                                  untouched);
    const SharpStretch plan = plan_sharp_stretch(shown);
    std::vector<uint32_t> rows;
    sharp_stretch(plan, raster, {0, 0, shown.width, shown.height},
                  surface.data() + box.y * pitch + box.x, pitch, rows);
    for (int y = 0; y < box.y * 2 + shown.height; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const bool inside =
                x >= box.x && x < box.x + shown.width && y >= box.y && y < box.y + shown.height;
            const uint32_t want =
                inside ? picture[static_cast<std::size_t>((y - box.y) * shown.width + x - box.x)]
                       : untouched;
            ASSERT_EQ(surface[static_cast<std::size_t>(y * pitch + x)], want) << x << "," << y;
        }
    }
    // Only a part: the pixels inside it as the whole has them, the rest left alone.
    const PixelRect part =
        shown_part(plan_sharp_stretch(shown), raster_area_of(CellArea{3, 5, 4, 9}));
    std::vector<uint32_t> partly(picture.size(), untouched);
    sharp_stretch(raster, shown, partly, part);
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const bool inside =
                x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
            const auto at = static_cast<std::size_t>(y * shown.width + x);
            ASSERT_EQ(partly[at], inside ? picture[at] : untouched) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace kax
