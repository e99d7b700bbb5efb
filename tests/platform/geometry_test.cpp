// The window's geometry: the starting size, the 4:3 letterbox and the sharp stretch.
#include "platform/geometry.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

TEST(WindowGeometry, StartsAtTheLargestHalfStepThatFitsWithItsFrame) {
    struct Case {
        PixelSize work_area;
        FrameExtents frame;
        PixelSize window;
    };
    const FrameExtents none{};
    const FrameExtents title_bar{1, 1, 20, 5};  // openbox's default theme
    const Case cases[] = {
        {{1920, 1080}, none, {1440, 1080}},      // 2x: 720x400 shown at 4:3
        {{1920, 1080}, title_bar, {1080, 810}},  // 2x would put row 25 off screen: 1.5x
        {{1920, 1050}, title_bar, {1080, 810}},  // under a panel as well
        {{1920, 1050}, none, {1080, 810}},       {{1280, 1024}, none, {1080, 810}},
        {{2560, 1440}, title_bar, {1800, 1350}},  // 2.5x
        {{3840, 2160}, none, {2880, 2160}},      {{720, 540}, none, {720, 540}},
        {{720, 540}, title_bar, {686, 515}},  // smaller than 1x: the largest 4:3 that fits
        {{800, 500}, none, {666, 500}},          {{640, 480}, none, {640, 480}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starting_window_size(c.work_area, c.frame), c.window)
            << c.work_area.width << "x" << c.work_area.height << " frame top " << c.frame.top;
    }
}

TEST(WindowGeometry, CentredInTheWorkAreaWithItsFrame) {
    const FrameExtents title_bar{1, 1, 20, 5};
    EXPECT_EQ(centred_window_position({0, 0, 1920, 1050}, {1080, 810}, title_bar),
              (PixelPoint{419, 107}));
    EXPECT_EQ(centred_window_position({0, 30, 1920, 1050}, {1080, 810}, {}),
              (PixelPoint{420, 150}));
    // Larger than the work area: at its top left, the title bar on screen.
    EXPECT_EQ(centred_window_position({0, 0, 640, 480}, {720, 540}, title_bar), (PixelPoint{0, 0}));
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
