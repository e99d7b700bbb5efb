#pragma once
// Shared helpers for tests on the sim platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backends/sim/sim_platform.hpp"
#include "console/keyboard.hpp"
#include "console/streams.hpp"
#include "console/text_screen.hpp"
#include "core/messages.hpp"
#include "core/waits.hpp"
#include "frame/frame.hpp"
#include "sound/sound.hpp"
#include "story/story.hpp"
#include "text/cp437.hpp"

namespace kax::test {

// Key times of a whole game as the story's tests play it: the four waits of pages 1-3 end
// at ticks 100-400, answer 1 is typed at 500, the one-second wait of page 5 runs out at
// 518, answer 2 at 600, the wait of page 5 ends at 700, answer 3 at 800 and the last wait
// at 900.
constexpr uint64_t at(uint64_t ticks) {
    return system_ticks(ticks);
}

inline void end_title_waits(SimPlatform& sim, std::string_view four_keys) {
    for (std::size_t i = 0; i < four_keys.size(); ++i) {
        sim.tap_char(at(100 * (i + 1)), static_cast<uint8_t>(four_keys[i]));
    }
}

// Answers 2 and 3, and the waits after them.
inline void answer_the_rest(SimPlatform& sim) {
    sim.type(at(600), "1\r");
    sim.tap_char(at(700), ' ');
    sim.type(at(800), "BEER\r");
    sim.tap_char(at(900), ' ');
}

// Runs the whole program on the sim platform; a block nothing can end fails the test.
inline int run_on_sim(SimPlatform& sim) {
    try {
        return run_program(sim.platform());
    } catch (const BlockedForever& blocked) {
        ADD_FAILURE() << blocked.what();
        return -1;
    }
}

// The whole program played twice with the same keys: standard output the console, then
// redirected; each must come to its end.
inline void run_console_and_redirected(const std::function<void(SimPlatform&)>& keys,
                                       SimPlatform& console, SimPlatform& redirected) {
    redirected.output_console = false;
    for (SimPlatform* sim : {&console, &redirected}) {
        keys(*sim);
        ASSERT_EQ(run_on_sim(*sim), exit_status_success);
    }
}

// A row of the picture as its 80 glyph bytes.
inline std::string row_bytes(const ScreenPicture& picture, int row) {
    std::string out;
    for (int c = 1; c <= screen_columns; ++c) {
        out += static_cast<char>(picture.cells[cell_index(row, c)].glyph);
    }
    return out;
}

// A row as printed text: its bytes without the trailing spaces.
inline std::string row_text(const ScreenPicture& picture, int row) {
    std::string bytes = row_bytes(picture, row);
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    return bytes;
}

// The whole grid as 25 lines of UTF-8, for comparing whole pictures.
inline std::string picture_text(const ScreenPicture& picture) {
    std::string out;
    for (int r = 1; r <= screen_rows; ++r) out += cp437_to_utf8(row_text(picture, r)) + "\n";
    return out;
}

inline uint8_t attribute_at(const ScreenPicture& picture, int row, int column) {
    return picture.cells[cell_index(row, column)].attribute;
}

// The colours of the grid, a row a line, as runs of one attribute: "04x73 07x7" is 73 cells
// of 0x04 (red on black), then 7 of 0x07.
inline std::string colour_picture(const ScreenPicture& p) {
    std::string out;
    for (int r = 1; r <= screen_rows; ++r) {
        const char* separator = "";
        for (int c = 1; c <= screen_columns;) {
            const uint8_t attribute = attribute_at(p, r, c);
            int run = 0;
            for (; c <= screen_columns && attribute_at(p, r, c) == attribute; ++c) ++run;
            char text[16];
            std::snprintf(text, sizeof text, "%s%02Xx%d", separator, attribute, run);
            out += text;
            separator = " ";
        }
        out += '\n';
    }
    return out;
}

// The core on the sim platform, started up but with no story running: for driving the
// console operations one by one.
struct Core {
    SimPlatform sim;
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>(sim.platform());

    Core() = default;
    void start() { start_up(*rt); }
    const ScreenPicture& picture() const { return rt->screen.picture; }
    // Runs an operation that ends the program; returns the exit status, or -1 when it
    // did not end.
    int ends(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const ProgramEnd& end) {
            return end.status;
        } catch (const BlockedForever& blocked) {
            ADD_FAILURE() << blocked.what();
        }
        return -1;
    }
};

}  // namespace kax::test
