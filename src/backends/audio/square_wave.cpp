#include "backends/audio/square_wave.hpp"

#include <cmath>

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

int16_t SquareWave::next(double hz) {
    if (hz != hz_) {
        hz_ = hz;
        phase_ = 0.0;
        if (hz_ > 0.0) {
            // The first edge rises from silence, half a square's step: half its residual.
            phase_ = hz_ / audio_sample_rate;
            return static_cast<int16_t>(std::lround(0.5 * amplitude));
        }
    }
    if (hz_ <= 0.0) return 0;
    const double dt = hz_ / audio_sample_rate;
    const double t = phase_;
    double half = t + 0.5;
    if (half >= 1.0) half -= 1.0;
    const double value = (t < 0.5 ? 1.0 : -1.0) + poly_blep(t, dt) - poly_blep(half, dt);
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<int16_t>(std::lround(value * amplitude));
}

}  // namespace kax
