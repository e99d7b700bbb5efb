#pragma once
// The game played in a pty as a kitty keyboard terminal would send the keys: presses and
// releases as protocol sequences, Shift pressed around capitals.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/pty_harness.hpp"
#include "e2e/story_pages.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {

inline const PtyOptions kitty_terminal{"xterm-kitty", true};

inline std::string kitty_event(int code, int modifiers, int event, int text = 0) {
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in "a" + string.
    std::string s = "\x1b[";
    s += std::to_string(code);
    const auto field = [&s](char separator, int value) {
        s += separator;
        s += std::to_string(value);
    };
    if (modifiers != 1 || event != 1 || text != 0) field(';', modifiers);
    if (event != 1) field(':', event);
    if (text != 0) field(';', text);
    s += 'u';
    return s;
}

inline constexpr int kitty_press = 1;
inline constexpr int kitty_repeat = 2;
inline constexpr int kitty_release = 3;
inline constexpr int kitty_shift_code = 57441;
inline constexpr int kitty_ctrl_code = 57442;
inline constexpr int kitty_shift_bit = 1;
inline constexpr int kitty_ctrl_bit = 4;

// One key typed: press and release; capitals with Shift held around them.
inline std::string kitty_press_of(char c) {
    if (c == '\r') return kitty_event(13, 1, kitty_press);
    if (c >= 'A' && c <= 'Z')
        return kitty_event(c - 'A' + 'a', 1 + kitty_shift_bit, kitty_press, c);
    return kitty_event(static_cast<unsigned char>(c), 1, kitty_press, c);
}
inline std::string kitty_release_of(char c) {
    const int code = c == '\r' ? 13 : (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    const int modifiers = (c >= 'A' && c <= 'Z') ? 1 + kitty_shift_bit : 1;
    return kitty_event(code, modifiers, kitty_release);
}
inline std::string kitty_keys(std::string_view text) {
    std::string out;
    bool shifted = false;
    for (const char c : text) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital && !shifted)
            out += kitty_event(kitty_shift_code, 1 + kitty_shift_bit, kitty_press);
        if (!capital && shifted) out += kitty_event(kitty_shift_code, 1, kitty_release);
        shifted = capital;
        out += kitty_press_of(c) + kitty_release_of(c);
    }
    if (shifted) out += kitty_event(kitty_shift_code, 1, kitty_release);
    return out;
}
inline std::string kitty_ctrl_c() {
    return kitty_event(kitty_ctrl_code, 1 + kitty_ctrl_bit, kitty_press) +
           kitty_event('c', 1 + kitty_ctrl_bit, kitty_press) +
           kitty_event('c', 1 + kitty_ctrl_bit, kitty_release) +
           kitty_event(kitty_ctrl_code, 1, kitty_release);
}

// From the title to the briefing page with one key.
inline void play_to_briefing(PtyRun& run, const std::string& space) {
    expect_row(run, 10, rows::logo_1);
    press_at_title(run, space);
    expect_page(run, 1, pages::briefing);
}

using KeysOf = std::function<std::string(std::string_view)>;

// From the briefing page to the first question: the three remaining page keys.
inline void play_from_briefing_to_question_1(PtyRun& run, const KeysOf& keys) {
    press_in_wait(run, keys(" "));
    expect_row(run, 12, rows::weapon_question);
    press_in_wait(run, keys(" "));
    expect_row(run, 6, rows::problem_question);
    press_in_wait(run, keys(" "));
    expect_page(run, 1, pages::question_1);
}

// From the briefing page on: the three remaining page keys and the three answers, to the
// end page, once it waits for its key.
inline void play_from_briefing_to_the_end(PtyRun& run, const KeysOf& keys) {
    play_from_briefing_to_question_1(run, keys);
    expect_row(run, 10, "?     ");
    run.send(keys("KILL\r"));
    expect_row(run, 8, "DU KILL");
    expect_row(run, 16, rows::q2_hint);  // after the one-second wait
    run.send(keys("1\r"));
    expect_row(run, 17, "? 1");
    press_in_wait(run, keys("x"));
    expect_row(run, 7, rows::q3_question);
    expect_row(run, 8, "? x");
    run.send(keys("BEER\r"));
    expect_page(run, 1, pages::ending);
    ASSERT_TRUE(run.wait_untimed_wait()) << run.dump();
}

}  // namespace kax::test
