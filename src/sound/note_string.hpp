#pragma once
// Reading a note string: letters, lengths and the commands that change the tune settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/sound_state.hpp"

namespace kax {

// One sound of the string: a tone of tone_ticks followed by a gap of gap_ticks; a pause
// is a gap alone (hz and tone_ticks 0). Either part may be 0 ticks and is then not queued.
struct NoteSound {
    uint16_t hz = 0;
    uint16_t tone_ticks = 0;
    uint16_t gap_ticks = 0;
    bool operator==(const NoteSound&) const = default;
};

enum class ReadResult : uint8_t { sound, end, illegal };

struct NoteReader {
    std::string_view text;
    std::size_t pos = 0;
};

// Reads up to the next sound, applying the setting commands on the way. `illegal` for a
// character that is no command, or a number out of its range; the reader then stands on it.
ReadResult read_sound(NoteReader& reader, TuneSettings& settings, NoteSound& sound);

// The frequency of semitone 1 (C) to 12 (B) in an octave 0 to 6, in whole hertz.
uint16_t note_frequency(int semitone, int octave);
// Music clock ticks of a duration in 1/400 s: one and a half ticks a unit.
uint16_t units_to_ticks(uint32_t units);

}  // namespace kax
