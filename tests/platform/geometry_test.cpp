// The window's geometry: the starting size, the 4:3 letterbox and the sharp stretch.
#include "platform/geometry.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

TEST(WindowGeometry, StartsAtTheLargestWholeMultipleThatFits) {
    struct Case {
        PixelSize desktop;
        PixelSize window;
    };
    const Case cases[] =
        {
            {{1920, 1080}, {1440, 1080}},  // 2x: 720x400 shown at 4:3
            {{1920, 1050}, {720, 540}},    // the usable area under a panel: 1x
            {{1280, 1024}, {720, 540}},   {{2560, 1440}, {1440, 1080}},
            {{3840, 2160}, {2880, 2160}}, {{720, 540}, {720, 540}},
            {{800, 500}, {666, 500}},  // smaller than 1x: the largest 4:3 that fits
            {{640, 480}, {640, 480}},
        };
    for (const Case& c : cases) {
        EXPECT_EQ(starting_window_size(c.desktop), c.window)
            << c.desktop.width << "x" << c.desktop.height;
    }
}

TEST(WindowGeometry, LetterboxIsTheLargestCentredFourByThree) {
    struct Case {
        PixelSize window;
        PixelRect picture;
    };
    const Case cases[] = {
        {{1440, 1080}, {0, 0, 1440, 1080}},
        {{1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
        {{1440, 1280}, {0, 100, 1440, 1080}},  // bars above and below
        {{1441, 1080}, {0, 0, 1440, 1080}},    // an odd pixel stays on the right
        {{1000, 1000}, {0, 125, 1000, 750}},
        {{101, 100}, {0, 12, 101, 75}},  // rounded down, so it always fits
        {{0, 0}, {0, 0, 0, 0}},          // minimised
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letterbox(c.window), c.picture) << c.window.width << "x" << c.window.height;
    }
}

TEST(WindowGeometry, SharpStretchPrescalesByWholeFactorsToAtLeastTheShownSize) {
    struct Case {
        PixelSize shown;
        Prescale prescale;
    };
    const Case cases[] = {
        {{720, 540}, {1, 2}},    // 400 rows to 540: doubled, then smoothed down
        {{1440, 1080}, {2, 3}},  // columns exact, rows 1200 down to 1080
        {{2880, 2160}, {4, 6}}, {{721, 401}, {2, 2}},
        {{720, 400}, {1, 1}},  // exact: nothing to smooth
        {{360, 270}, {1, 1}},  // smaller than the picture: only smoothed down
        {{0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharp_prescale(c.shown), c.prescale) << c.shown.width << "x" << c.shown.height;
    }
}

}  // namespace
}  // namespace kax
