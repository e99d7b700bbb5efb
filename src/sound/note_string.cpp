#include "sound/note_string.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace kax {

namespace {

// Octave 6 in whole hertz; the lower octaves are halvings of it.
constexpr std::array<uint16_t, 12> top_octave_hz = {4186, 4435, 4699, 4978, 5274, 5588,
                                                    5920, 6272, 6645, 7040, 7459, 7902};
constexpr int top_octave = 6;
constexpr int semitones_per_octave = 12;
// Semitones of the letters A to G, counted from C = 1.
constexpr std::array<int, 7> letter_semitone = {10, 12, 1, 3, 5, 6, 8};

constexpr uint32_t units_per_minute_of_quarters = 96'000;  // 1/400 s units x 4 x 60
constexpr uint32_t max_ticks = 65'535;
constexpr unsigned min_length = 1, max_length = 64;
constexpr unsigned min_tempo = 32, max_tempo = 255;
constexpr unsigned highest_note_number = 84;  // N1 is C of octave 0, N84 B of octave 6
constexpr unsigned number_limit = 65'535;     // longer digit runs saturate

constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
constexpr char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The note string a command character or a number at a time: blanks skipped, letters in
// upper case.
struct NoteScanner {
    NoteReader& r;

    std::optional<char> peek() {
        while (r.pos < r.text.size() && is_blank(r.text[r.pos])) ++r.pos;
        if (r.pos == r.text.size()) return std::nullopt;
        return upper(r.text[r.pos]);
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++r.pos;
        return true;
    }
    std::optional<unsigned> number() {
        const auto first = peek();
        if (!first || !is_digit(*first)) return std::nullopt;
        unsigned value = 0;
        while (r.pos < r.text.size() && is_digit(r.text[r.pos])) {
            value = std::min(number_limit, value * 10 + static_cast<unsigned>(r.text[r.pos] - '0'));
            ++r.pos;
        }
        return value;
    }
};

// The full duration of a note of this length, in 1/400 s, dots included.
uint32_t note_units(NoteScanner& in, const TuneSettings& s, unsigned length) {
    uint32_t units = units_per_minute_of_quarters / (uint32_t{s.tempo} * length);
    while (in.take('.')) units = std::min<uint32_t>(units * 3 / 2, max_ticks);
    return units;
}

NoteSound articulate(const TuneSettings& s, uint16_t hz, uint32_t units) {
    uint32_t tone = units, gap = 0;
    switch (s.articulation) {
        case Articulation::legato:
            break;
        case Articulation::normal:
            tone = std::max<uint32_t>(1, 7 * units / 8);
            gap = units / 8;
            break;
        case Articulation::staccato:
            tone = std::max<uint32_t>(1, 3 * units / 4);
            gap = units / 4;
            break;
    }
    return NoteSound{hz, units_to_ticks(tone), units_to_ticks(gap)};
}

NoteSound pause(uint32_t units) {
    return NoteSound{0, 0, units_to_ticks(units)};
}

// An optional length number after a note or pause; the default length when there is none.
std::optional<unsigned> length_after(NoteScanner& in, const TuneSettings& s) {
    const auto n = in.number();
    if (!n) return s.length;
    if (*n < min_length || *n > max_length) return std::nullopt;
    return *n;
}

ReadResult note_letter(NoteScanner& in, TuneSettings& s, char letter, NoteSound& out) {
    int semitone = letter_semitone[static_cast<std::size_t>(letter - 'A')];
    if (in.take('#') || in.take('+')) {
        ++semitone;
    } else if (in.take('-')) {
        --semitone;
    }
    int octave = s.octave;
    if (semitone < 1) semitone += semitones_per_octave, --octave;
    if (semitone > semitones_per_octave) semitone -= semitones_per_octave, ++octave;
    if (octave < 0 || octave > top_octave) return ReadResult::illegal;
    const auto length = length_after(in, s);
    if (!length) return ReadResult::illegal;
    out = articulate(s, note_frequency(semitone, octave), note_units(in, s, *length));
    return ReadResult::sound;
}

ReadResult numbered_note(NoteScanner& in, TuneSettings& s, NoteSound& out) {
    const auto n = in.number();
    if (!n || *n > highest_note_number) return ReadResult::illegal;
    if (*n == 0) {
        out = pause(note_units(in, s, s.length));
    } else {
        const int index = static_cast<int>(*n) - 1;
        out = articulate(
            s, note_frequency(index % semitones_per_octave + 1, index / semitones_per_octave),
            note_units(in, s, s.length));
    }
    return ReadResult::sound;
}

// A setting with a number in a range; false when the number is missing or out of range.
bool set_number(NoteScanner& in, uint8_t& setting, unsigned low, unsigned high) {
    const auto n = in.number();
    if (!n || *n < low || *n > high) return false;
    setting = static_cast<uint8_t>(*n);
    return true;
}

bool set_music_mode(NoteScanner& in, TuneSettings& s) {
    const auto c = in.peek();
    if (!c) return false;
    switch (*c) {
        case 'L':
            s.articulation = Articulation::legato;
            break;
        case 'N':
            s.articulation = Articulation::normal;
            break;
        case 'S':
            s.articulation = Articulation::staccato;
            break;
        case 'F':
            s.mode = TuneMode::foreground;
            break;
        case 'B':
            s.mode = TuneMode::background;
            break;
        default:
            return false;
    }
    ++in.r.pos;
    return true;
}

// P and its length: silence as long as a note of that length.
ReadResult rest(NoteScanner& in, const TuneSettings& s, NoteSound& out) {
    const auto n = in.number();
    if (!n || *n < min_length || *n > max_length) return ReadResult::illegal;
    out = pause(note_units(in, s, *n));
    return ReadResult::sound;
}

// A command that sounds (a note letter, N, P); nullopt for any other command.
std::optional<ReadResult> sounding_command(NoteScanner& in, TuneSettings& s, char command,
                                           NoteSound& out) {
    if (command >= 'A' && command <= 'G') return note_letter(in, s, command, out);
    if (command == 'N') return numbered_note(in, s, out);
    if (command == 'P') return rest(in, s, out);
    return std::nullopt;
}

// A command that changes a setting (O, L, T, <, >, M); false when the command is unknown or
// its number or mode is missing or out of range.
bool setting_command(NoteScanner& in, TuneSettings& s, char command) {
    switch (command) {
        case 'O':
            return set_number(in, s.octave, 0, top_octave);
        case 'L':
            return set_number(in, s.length, min_length, max_length);
        case 'T':
            return set_number(in, s.tempo, min_tempo, max_tempo);
        case '<':
            if (s.octave > 0) --s.octave;
            return true;
        case '>':
            if (s.octave < top_octave) ++s.octave;
            return true;
        case 'M':
            return set_music_mode(in, s);
        default:
            return false;
    }
}

}  // namespace

uint16_t note_frequency(int semitone, int octave) {
    const unsigned shift = static_cast<unsigned>(top_octave - octave);
    const unsigned top = top_octave_hz[static_cast<std::size_t>(semitone - 1)];
    // Halves go up: the last bit shifted out is added back.
    const unsigned round_bit = shift == 0 ? 0 : (top >> (shift - 1)) & 1;
    return static_cast<uint16_t>((top >> shift) + round_bit);
}

uint16_t units_to_ticks(uint32_t units) {
    return static_cast<uint16_t>(std::min<uint32_t>(units + units / 2, max_ticks));
}

ReadResult read_sound(NoteReader& reader, TuneSettings& s, NoteSound& sound) {
    NoteScanner in{reader};
    for (;;) {
        const auto c = in.peek();
        if (!c) return ReadResult::end;
        const std::size_t at = reader.pos;
        ++reader.pos;
        // An illegal command is reported where it starts.
        if (const auto r = sounding_command(in, s, *c, sound)) {
            if (*r == ReadResult::illegal) reader.pos = at;
            return *r;
        }
        if (!setting_command(in, s, *c)) {
            reader.pos = at;
            return ReadResult::illegal;
        }
    }
}

}  // namespace kax
