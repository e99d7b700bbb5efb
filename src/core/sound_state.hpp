#pragma once
// The sound module's record: the tune settings and the tone queue with its two counters.
//
// play_tune and stop_tune run on the story's thread; the tune player step runs on the
// music clock (the audio callback or a clock thread). They share the queue and its two
// counters under one lock that each side holds for a few instructions only. The
// operations are sound/'s.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/ring.hpp"

namespace kax {

enum class Articulation : uint8_t { legato, normal, staccato };
enum class TuneMode : uint8_t { foreground, background };

// The settings a note string reads with; they carry over from one play_tune to the next.
struct TuneSettings {
    uint8_t octave = 4;
    uint8_t length = 4;   // the default note length: 4 is a quarter note
    uint8_t tempo = 120;  // quarter notes a minute
    Articulation articulation = Articulation::normal;
    TuneMode mode = TuneMode::foreground;
    bool operator==(const TuneSettings&) const = default;
};

enum class EntryKind : uint8_t { note, gap };

struct ToneEntry {
    EntryKind kind = EntryKind::gap;
    uint16_t duration = 0;  // music clock ticks, 1 to 65,535
    uint16_t hz = 0;        // the tone's frequency; 0 for a gap
    bool operator==(const ToneEntry&) const = default;
};

inline constexpr std::size_t tune_buffer_bytes = 256;
inline constexpr std::size_t tone_queue_capacity = 38;
// kind, duration and pitch: what one entry needs of the tune buffer.
inline constexpr std::size_t tone_entry_bytes = 1 + 2 + 2;
static_assert(tone_queue_capacity * tone_entry_bytes <= tune_buffer_bytes,
              "the ring must fit in the tune buffer");

// The tone queue between play_tune and the tune player; SoundState's lock guards it.
using ToneQueue = Ring<ToneEntry, tone_queue_capacity>;

struct SoundState {
    TuneSettings settings;
    bool buffer_held = false;  // the tune buffer, from the start-up list to the exit list

    std::mutex lock;  // guards queue and sounding; the counters are written under it
    ToneQueue queue;
    bool sounding = false;  // the tone device sounds a note entry
    // Note entries queued and not yet started (gaps are not counted).
    std::atomic<uint32_t> notes_waiting{0};
    // Ticks still to run of the sounding entry; 0 while the tune player is stopped.
    std::atomic<uint32_t> ticks_left{0};
    std::atomic<bool> playing{false};  // the tune player runs
    // Both counters at most 1 since the foreground wait began: noted as it begins and by
    // the tune player on every tick. The audio callback runs many ticks in one burst, so
    // the story's thread may never see the counters themselves in that state.
    std::atomic<bool> last_note_reached{false};
};

}  // namespace kax
