// The tone's samples: their pitch and level, the period a block of them repeats with, and
// the device's wave, sample by sample, as the same samples.
#include "platform/square_wave.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/pc_bell.hpp"

namespace kax {
namespace {

std::vector<int16_t> tone(double hz, std::size_t count) {
    std::vector<int16_t> out(count);
    for (std::size_t n = 0; n < count; ++n) out[n] = tone_sample(hz, n);
    return out;
}

TEST(SquareWave, ASecondOfToneHasItsPitchAModerateLevelAndStartsOnAHalfStep) {
    for (const double hz : {1047.0, 1175.0, bell_hz}) {
        SCOPED_TRACE(hz);
        const std::vector<int16_t> s = tone(hz, audio_sample_rate);
        EXPECT_EQ(s[0], 3277);  // half the first rising step, from silence
        int rises = 0, peak = 0;
        for (std::size_t n = 1; n < s.size(); ++n) {
            if (s[n - 1] < 0 && s[n] >= 0) ++rises;
            peak = std::max(peak, std::abs(static_cast<int>(s[n])));
        }
        EXPECT_NEAR(rises, hz, 1.0);
        EXPECT_GT(peak, 6000);  // 0.2 of full scale, and the band-limited edges overshoot
        EXPECT_LT(peak, 8000);  // only a little
    }
}

TEST(SquareWave, AWholeHertzPitchRepeatsExactlyAndOthersHaveNoPeriod) {
    struct Case {
        double hz;
        uint64_t period;
    };
    const Case cases[] = {{1047.0, 16'000}, {1175.0, 1'920}, {1000.0, 48}, {bell_hz, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        ASSERT_EQ(tone_period(c.hz), c.period);
        if (c.period == 0) continue;
        // Far into a long tone too: the phase comes from the sample's place, nothing drifts.
        for (const uint64_t from : {uint64_t{1}, uint64_t{1'000} * c.period + 1}) {
            for (uint64_t n = from; n < from + c.period; ++n) {
                ASSERT_EQ(tone_sample(c.hz, n), tone_sample(c.hz, n + c.period)) << n;
            }
        }
    }
}

TEST(SquareWave, TheDevicesWaveStartsEachNewPitchAfreshAndGoesOnWithTheSame) {
    // Pitches asked for, each before the next sample: whether a tone starts, and which
    // sample of which tone sounds.
    struct Step {
        double asked;
        bool starts;
        double hz;  // 0: silence
        uint64_t n;
    };
    const Step steps[] = {
        {0.0, false, 0.0, 0},       {1047.0, true, 1047.0, 0}, {1047.0, false, 1047.0, 1},
        {1047.0, false, 1047.0, 2}, {1175.0, true, 1175.0, 0}, {1175.0, false, 1175.0, 1},
        {0.0, true, 0.0, 0},        {0.0, false, 0.0, 0},      {1175.0, true, 1175.0, 0},
    };
    SquareWave wave;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(set_pitch(wave, s.asked), s.starts) << "step " << i;
        EXPECT_EQ(next_sample(wave), s.hz > 0.0 ? tone_sample(s.hz, s.n) : 0) << "step " << i;
    }
}

}  // namespace
}  // namespace kax
