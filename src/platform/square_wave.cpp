#include "platform/square_wave.hpp"

#include <cmath>
#include <numeric>

namespace kax {

namespace {

// Moderate: a square wave is loud for its amplitude.
constexpr double amplitude = 0.2 * 32767.0;

// The residual that band-limits a unit step of a square wave at phase 0 (PolyBLEP).
double poly_blep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

}  // namespace

int16_t tone_sample(double hz, uint64_t n) {
    // The first edge rises from silence, half a square's step: half its residual.
    if (n == 0) return static_cast<int16_t>(std::lround(0.5 * amplitude));
    const double dt = hz / audio_sample_rate;
    // The phase from the sample's place, not summed sample by sample: no error builds up,
    // and a pitch in whole hertz repeats exactly.
    const double t = std::fmod(static_cast<double>(n) * hz, audio_sample_rate) / audio_sample_rate;
    double half = t + 0.5;
    if (half >= 1.0) half -= 1.0;
    const double value = (t < 0.5 ? 1.0 : -1.0) + poly_blep(t, dt) - poly_blep(half, dt);
    return static_cast<int16_t>(std::lround(value * amplitude));
}

uint64_t tone_period(double hz) {
    if (hz <= 0.0 || hz != std::floor(hz)) return 0;
    const auto whole = static_cast<uint64_t>(hz);
    return audio_sample_rate / std::gcd(whole, static_cast<uint64_t>(audio_sample_rate));
}

bool set_pitch(SquareWave& wave, double hz) {
    if (hz == wave.hz) return false;
    wave.hz = hz;
    wave.sample = 0;
    return true;
}

int16_t next_sample(SquareWave& wave) {
    if (wave.hz <= 0.0) return 0;
    return tone_sample(wave.hz, wave.sample++);
}

}  // namespace kax
