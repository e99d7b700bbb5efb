#pragma once
// Reading a capture of the disk audio driver (48,000 Hz, mono, signed 16-bit) back as the
// tones and gaps it holds.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pc_clock.hpp"

namespace kax::capture {

inline constexpr double sample_rate = 48'000.0;
inline constexpr double samples_per_tick =
    sample_rate * input_clocks_per_music_tick / static_cast<double>(pc_input_clock_hz);
// Silence shorter than this is part of a tone (a square wave has no such runs of zeros).
inline constexpr std::size_t min_silence_samples = 32;

inline std::vector<int16_t> read_samples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

struct Segment {
    bool tone = false;
    std::size_t start = 0;   // sample index
    std::size_t length = 0;  // samples
    double hz = 0.0;         // measured pitch of a tone
};

// The pitch from the rising zero crossings, placed between samples by interpolation.
inline double measured_pitch(const std::vector<int16_t>& s, std::size_t from, std::size_t to) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t k = from + 1; k < to; ++k) {
        if (s[k - 1] < 0 && s[k] >= 0) {
            const double a = s[k - 1], b = s[k];
            const double at = static_cast<double>(k - 1) + (-a) / (b - a);
            if (crossings == 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * sample_rate / (last - first);
}

// Tones and the gaps after them, from the first tone on; the last gap runs to the end.
inline std::vector<Segment> segments(const std::vector<int16_t>& s) {
    std::vector<Segment> out;
    std::size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    while (i < s.size()) {
        const std::size_t tone_start = i;
        std::size_t zeros = 0;
        while (i < s.size() && zeros < min_silence_samples) {
            zeros = s[i] == 0 ? zeros + 1 : 0;
            ++i;
        }
        const std::size_t tone_end = zeros >= min_silence_samples ? i - zeros : s.size();
        out.push_back(
            {true, tone_start, tone_end - tone_start, measured_pitch(s, tone_start, tone_end)});
        while (i < s.size() && s[i] == 0) ++i;
        if (tone_end < s.size()) out.push_back({false, tone_end, i - tone_end, 0.0});
    }
    return out;
}

// The loudest sample, to show the level is moderate.
inline int peak(const std::vector<int16_t>& s) {
    int top = 0;
    for (const int16_t v : s) top = std::max(top, std::abs(static_cast<int>(v)));
    return top;
}

}  // namespace kax::capture
