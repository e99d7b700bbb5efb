#pragma once
// The tone's square wave, sample by sample, band-limited so that it does not alias.
#include <cstdint>

namespace kax {

inline constexpr int audio_sample_rate = 48'000;

class SquareWave {
  public:
    // The next sample of a square at `hz` (0: silence). A new pitch starts a new wave, on
    // a rising edge.
    int16_t next(double hz);

  private:
    double hz_ = 0.0;
    double phase_ = 0.0;  // 0 to 1
};

}  // namespace kax
