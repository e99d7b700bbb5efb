// The sharp stretch on the processor: against a bilinear filter of the whole-factor
// enlargement sampled at pixel centres (as a renderer's), and an area made again alone
// giving the very pixels of the whole.
#include "backends/window/stretch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace kax {
namespace {

// Cells of random colours, as text is: runs of pixels of one colour and sharp edges.
std::vector<uint32_t> random_raster(unsigned seed) {
    // A fixed seed gives the same raster in every run, so a failure can be repeated.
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

// Computes one output pixel straight from the definition, in floating point, sharing only the
// choice of whole factors with the code under test.
uint32_t reference_pixel(const std::vector<uint32_t>& raster, PixelSize shown, int x, int y) {
    const Prescale by = sharp_prescale(shown);
    const PixelSize big = prescaled_size(by);
    // Reads the enlarged picture without building it: with a factor of 2, columns 0 and 1 both
    // come from raster column 0.
    const auto at = [&](int px, int py) {
        return raster[static_cast<std::size_t>((py / by.y) * raster_width + px / by.x)];
    };
    // Maps the centre of an output pixel into the enlargement. Were that 1440 wide and shown at
    // 1080, x = 0 would give 0.5 * 1440 / 1080 - 0.5, about 0.17. Where the picture is shown
    // larger than the enlargement, the first pixels fall below 0 and the last past the edge, hence
    // the clamp.
    const double sx = std::clamp((x + 0.5) * big.width / shown.width - 0.5, 0.0,
                                 static_cast<double>(big.width - 1));
    const double sy = std::clamp((y + 0.5) * big.height / shown.height - 0.5, 0.0,
                                 static_cast<double>(big.height - 1));
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    // In the last column or row the neighbour is the pixel itself, so the blend changes nothing
    // and no read goes past the raster.
    const int x1 = std::min(x0 + 1, big.width - 1), y1 = std::min(y0 + 1, big.height - 1);
    const double fx = sx - x0, fy = sy - y0;
    uint32_t pixel = 0xFF000000u;
    for (const int shift : {16, 8, 0}) {
        const auto c = [&](int px, int py) { return (at(px, py) >> shift) & 0xFF; };
        const double top = c(x0, y0) * (1 - fx) + c(x1, y0) * fx;
        const double bottom = c(x0, y1) * (1 - fx) + c(x1, y1) * fx;
        // The weights add up to 1, so the rounded value stays within 0 to 255 and cannot spill
        // into the next channel.
        pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return pixel;
}

// Returns the largest gap in any one channel, alpha included. The casts to int come before the
// subtraction, which would wrap around if done unsigned.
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
    // Starts as zeros, so a pixel that the stretch does not write shows up as fully transparent
    // black.
    std::vector<uint32_t> out(static_cast<std::size_t>(plan.shown.width * plan.shown.height));
    std::vector<uint32_t> rows;
    stretch_area(plan, raster, area, out.data(), plan.shown.width, rows);
    return out;
}

TEST(SharpStretch, MatchesTheRenderersFilterAtEverySize) {
    const std::vector<uint32_t> raster = random_raster(1);
    for (const PixelSize shown : {PixelSize{720, 540}, PixelSize{1080, 810}, PixelSize{1440, 1080},
                                  PixelSize{1000, 750}, PixelSize{360, 270}, PixelSize{720, 400}}) {
        const SharpStretch plan = plan_sharp_stretch(shown);
        const std::vector<uint32_t> out =
            stretched(raster, plan, {0, 0, shown.width, shown.height});
        // Only the worst gap is kept, so a failure gives one message a size and not one for every
        // pixel.
        int worst = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                worst = std::max(
                    worst, channel_difference(out[static_cast<std::size_t>(y * shown.width + x)],
                                              reference_pixel(raster, shown, x, y)));
            }
        }
        // Two steps of 255 are allowed for rounding, as the reference rounds just once, at the
        // end.
        EXPECT_LE(worst, 2) << shown.width << "x" << shown.height;
    }
}

TEST(SharpStretch, AnAreaMadeAgainIsWhatTheWholeGives) {
    const PixelSize shown{1080, 810};
    const SharpStretch plan = plan_sharp_stretch(shown);
    std::vector<uint32_t> raster = random_raster(2);
    // Carried through all the changes below and never made anew, so a pixel left stale by one area
    // would also fail the later comparisons.
    std::vector<uint32_t> out = stretched(raster, plan, {0, 0, shown.width, shown.height});
    // Cells change: the cursor's at row 10, column 3, and a block of rows at the bottom right.
    for (const CellArea cells :
         {CellArea{10, 3, 10, 3}, CellArea{20, 60, 25, 80}, CellArea{1, 1, 1, 1}}) {
        const PixelRect area = raster_area_of(cells);
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                // Flips every colour bit and leaves alpha alone: 0xFFAA0000 becomes 0xFF55FFFF.
                // Each pixel of the area really changes, so a missed one cannot pass by chance.
                raster[static_cast<std::size_t>(y * raster_width + x)] ^= 0x00FFFFFF;
            }
        }
        std::vector<uint32_t> rows;
        // The area shown has to take in the output pixels at its border that blend changed and
        // unchanged raster pixels; otherwise these would keep the old colours.
        stretch_area(plan, raster, shown_area(plan, area), out.data(), shown.width, rows);
        EXPECT_EQ(out, stretched(raster, plan, {0, 0, shown.width, shown.height}))
            << "cells from row " << cells.first_row << ", column " << cells.first_column;
    }
    // An empty area stays empty and does not grow by a border.
    EXPECT_EQ(shown_area(plan, {}), PixelRect{});
}

}  // namespace
}  // namespace kax
