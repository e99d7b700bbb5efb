// Writes the title and pages 1-3 as kax shows them, for the plain C ncurses program to draw
// (pages.c): the story played on the sim with a key for each page, and each screen taken as
// its wait began. A C header on standard output:
//
//     story_screens > story_screens.h
//
// A screen is the colour pair of its blank cells and runs of cells in one colour pair
// (blank cells in the screen's own pair are left out), the text in UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "backends/sim/sim_platform.hpp"
#include "frame/frame.hpp"
#include "platform/pc_display.hpp"
#include "text/cp437.hpp"

namespace {

using namespace kax;

constexpr int pages_shown = 4;  // the title and pages 1-3
constexpr uint64_t key_interval = system_ticks(100);

// The colours the runs use, in order of first use; a pair's number is its index plus one.
struct Pairs {
    std::vector<uint8_t> attributes;
    int number(uint8_t attribute) {
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            if (attributes[i] == attribute) return static_cast<int>(i) + 1;
        }
        attributes.push_back(attribute);
        return static_cast<int>(attributes.size());
    }
};

// The text as a C string literal: every byte above ASCII, and what C would read otherwise,
// escaped in octal.
std::string c_literal(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\%03o", b);
            out += code;
        }
    }
    return out + "\"";
}

// One screen's runs as C initialisers: row and column counted from 0.
std::string screen_runs(const ScreenPicture& picture, uint8_t blank, Pairs& pairs, int& count) {
    std::string out;
    for (int r = 1; r <= screen_rows; ++r) {
        for (int c = 1; c <= screen_columns;) {
            const uint8_t attribute = picture.cells[cell_index(r, c)].attribute;
            int first = c;
            int end = c;
            for (;
                 end <= screen_columns && picture.cells[cell_index(r, end)].attribute == attribute;
                 ++end) {
            }
            c = end;
            if (attribute == blank) {
                // Only what shows: the blank ends are the screen's own.
                while (first < end &&
                       glyph_without_pixels(picture.cells[cell_index(r, first)].glyph))
                    ++first;
                while (end > first &&
                       glyph_without_pixels(picture.cells[cell_index(r, end - 1)].glyph))
                    --end;
                if (first == end) continue;
            }
            std::string text;
            for (int k = first; k < end; ++k)
                text += cp437_utf8(picture.cells[cell_index(r, k)].glyph);
            out += "    {" + std::to_string(r - 1) + ", " + std::to_string(first - 1) + ", " +
                   std::to_string(pairs.number(attribute)) + ", " + c_literal(text) + "},\n";
            ++count;
        }
    }
    return out;
}

}  // namespace

int main() {
    SimPlatform sim;
    for (int i = 1; i <= pages_shown; ++i) sim.tap_char(key_interval * i, ' ');
    try {
        run_program(sim.platform());
    } catch (const BlockedForever&) {
        // The first question waits for an answer that never comes: the pages are all shown.
    }
    Pairs pairs;
    std::string runs;
    std::string screens;
    for (int i = 1; i <= pages_shown; ++i) {
        const ScreenPicture& picture = sim.screen_at(key_interval * i - 1);
        // Row 25 is never printed on: its cells are what the clear left.
        const uint8_t blank = picture.cells[cell_index(screen_rows, screen_columns)].attribute;
        int count = 0;
        runs += "static const struct cell_run screen_" + std::to_string(i) + "[] = {\n" +
                screen_runs(picture, blank, pairs, count) + "};\n";
        screens += "    {" + std::to_string(pairs.number(blank)) + ", screen_" + std::to_string(i) +
                   ", " + std::to_string(count) + "},\n";
    }
    std::printf("/* The title and pages 1-3 as kax shows them; written by story_screens. */\n");
    std::printf("static const struct pc_colours pair_colours[] = {\n");
    for (const uint8_t a : pairs.attributes) {
        if (blinking(a) || foreground_of(a) > 7) {
            std::fprintf(stderr, "story_screens: colour 0x%02X is more than a pair\n", a);
            return 1;
        }
        std::printf("    {%d, %d},\n", foreground_of(a), background_of(a));
    }
    std::printf("};\n%sstatic const struct screen screens[] = {\n%s};\n", runs.c_str(),
                screens.c_str());
    return 0;
}
