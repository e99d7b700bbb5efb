/*
 * Checks the reading of note strings into sounds, each a frequency, a sounding time and a silent
 * gap in ticks. The string cases go through read_all, which calls read_sound until the text ends
 * or turns illegal and keeps the settings as they then stand. The frequency and tick conversions
 * are tested alone first, since the numbers expected of whole strings rest on their rounding.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sound/note_string.hpp"

namespace kax {
namespace {

struct Reading {
    std::vector<NoteSound> sounds;
    bool illegal = false;
    TuneSettings settings;
};

// `settings` is a copy that read_sound changes as it goes, so the caller's stay as they were.
// Sounds read before an illegal character are kept, and the settings are handed back in that case
// too.
Reading read_all(std::string_view text, TuneSettings settings = {}) {
    Reading out;
    NoteReader reader{text};
    NoteSound sound;
    for (;;) {
        const ReadResult r = read_sound(reader, settings, sound);
        if (r == ReadResult::end) break;
        if (r == ReadResult::illegal) {
            out.illegal = true;
            break;
        }
        out.sounds.push_back(sound);
    }
    out.settings = settings;
    return out;
}

TEST(NoteFrequency, OctaveFourRoundsHalvesUp) {
    // Two of these are exact halves: 4186 / 4 = 1046.5 gives 1047, and 7902 / 4 = 1975.5 gives
    // 1976.
    const std::pair<int, uint16_t> octave_four[] = {{1, 1047}, {3, 1175},  {5, 1319}, {6, 1397},
                                                    {8, 1568}, {10, 1760}, {12, 1976}};
    for (const auto& [semitone, hz] : octave_four) EXPECT_EQ(note_frequency(semitone, 4), hz);
    EXPECT_EQ(note_frequency(1, 6), 4186);  // the table itself
    EXPECT_EQ(note_frequency(1, 0), 65);    // 4186 / 64 = 65.4
    EXPECT_EQ(note_frequency(12, 3), 988);  // 7902 / 8 = 987.75
}

TEST(NoteTicks, OneAndAHalfTicksAUnitUpToTheLimit) {
    // Unlike the frequencies, halves are cut off: 175 units make 262.5 ticks, kept as 262. The
    // last line would be 75,000 and stops at the 16-bit limit.
    EXPECT_EQ(units_to_ticks(175), 262);
    EXPECT_EQ(units_to_ticks(25), 37);
    EXPECT_EQ(units_to_ticks(0), 0);
    EXPECT_EQ(units_to_ticks(50'000), 65'535);
}

struct SoundCase {
    const char* text;
    std::vector<NoteSound> sounds;
};

// A quarter note at the default settings is 200 units: 175 sounding and 25 silent, so 262 and 37
// ticks.
const NoteSound c4{1047, 262, 37}, d4{1175, 262, 37};

const SoundCase sound_cases[] = {
    {"cd", {c4, d4}},
    {"CD", {c4, d4}},
    {" c \t d\t", {c4, d4}},
    {"c4d4", {c4, d4}},
    {"c1", {{1047, 1050, 150}}},
    {"c8", {{1047, 130, 18}}},  // 100 units: 87 and 12
    {"l8c", {{1047, 130, 18}}},
    {"c4.", {{1047, 393, 55}}},    // 300 units: 262 and 37
    {"c..", {{1047, 589, 84}}},    // 450 units: 393 and 56
    {"t255l64c", {{1047, 6, 0}}},  // 5 units: a gap of 0 is no gap
    {"mlc", {{1047, 300, 0}}},
    {"msc", {{1047, 225, 75}}},
    {"mnc", {c4}},
    {"c#d-", {{1109, 262, 37}, {1109, 262, 37}}},
    {"c+", {{1109, 262, 37}}},
    {"c-", {{988, 262, 37}}},   // B of the octave below
    {"b#", {{2093, 262, 37}}},  // C of the octave above
    {"o6c", {{4186, 262, 37}}},
    {"<c>>c", {{523, 262, 37}, {2093, 262, 37}}},
    {"o0<c", {{65, 262, 37}}},  // < and > stop at the ends of the range
    {"o6>c", {{4186, 262, 37}}},
    {"n37", {{523, 262, 37}}},
    {"n0", {{0, 0, 300}}},
    {"p4", {{0, 0, 300}}},
    {"p8.", {{0, 0, 225}}},
    {"", {}},
    {"o2 l16 t200", {}},
};

TEST(NoteString, SoundsOfEachCommand) {
    for (const SoundCase& c : sound_cases) {
        const Reading r = read_all(c.text);
        EXPECT_FALSE(r.illegal) << c.text;
        EXPECT_EQ(r.sounds, c.sounds) << c.text;
    }
}

TEST(NoteString, CharactersThatAreNoCommandAreIllegal) {
    // Besides unknown letters, these are numbers missing or out of range, and sharps or flats that
    // leave the octaves: "o0c-" is illegal, whereas "<" at octave 0 merely stays there.
    const char* illegal[] = {"x",    "c;",  "1",  "o",   "o7",  "l0", "l65", "t31",
                             "t256", "p",   "p0", "n85", "n",   "mq", "m",   "o0c-",
                             "o6b#", "c65", "h",  "xcd", "c,d", "\r"};
    for (const char* text : illegal) EXPECT_TRUE(read_all(text).illegal) << text;
    // What stands before the bad character is read.
    const std::vector<NoteSound> just_c = {c4};
    EXPECT_EQ(read_all("cx").sounds, just_c);
}

TEST(NoteString, SettingsCarryOver) {
    TuneSettings expected;
    expected.octave = 2;
    expected.length = 16;
    expected.tempo = 200;
    expected.articulation = Articulation::staccato;
    expected.mode = TuneMode::background;
    EXPECT_EQ(read_all("o2l16t200msmb").settings, expected);
    EXPECT_EQ(read_all("cd").settings, TuneSettings{});
    // Octave 2 gives 4186 / 16 = 261.6, so 262; 22 units sounding and 7 silent make 33 and 10
    // ticks.
    const std::vector<NoteSound> low_short = {{262, 33, 10}};
    EXPECT_EQ(read_all("c", expected).sounds, low_short);
}

}  // namespace
}  // namespace kax
