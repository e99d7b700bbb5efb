#pragma once
// What this terminal can do, decided once at start from TERM, the locale and the answers
// to the start-up queries: how colours and the cursor's shape are sent, which queries it
// may be sent, whether it shows blinking and how wide it draws the box characters. Pure.
#include <cstdint>
#include <optional>
#include <string_view>

#include "backends/terminal/terminal_replies.hpp"

namespace kax {

enum class ColourMode : uint8_t {
    direct,  // the exact palette with 24-bit SGR
    ansi16,  // the 16 ANSI colours (the Linux console, GNU screen)
};

enum class CursorForm : uint8_t {
    decscusr,       // CSI n SP q
    linux_console,  // CSI ? n c
};

// DECSCUSR's shapes.
inline constexpr int cursor_shape_default = 0;  // the user's own in most terminals
inline constexpr int cursor_shape_blinking_block = 1;
inline constexpr int cursor_shape_steady_block = 2;
inline constexpr int cursor_shape_blinking_underline = 3;
inline constexpr int cursor_shape_largest = 6;

struct TerminalTraits {
    bool can_draw = true;  // TERM=dumb cannot draw the grid
    ColourMode colour = ColourMode::direct;
    bool bright_by_bold = false;  // bright foregrounds as bold (the console), else SGR 90-97
    CursorForm cursor_form = CursorForm::decscusr;
    bool keyboard_query = true;      // may be asked for its kitty keyboard flags
    bool cursor_shape_query = true;  // may be asked for its cursor shape (DECRQSS)
    bool kind_query = false;         // asked its kind (secondary attributes): screen or tmux?
    bool blink_by_timer = false;     // does not show SGR 5: blinking cells are redrawn
    bool background_erase = true;    // erases in the current background colour (BCE)
    bool ascii_only = false;         // an 8-bit character set: ASCII stand-ins, no byte > 0x7E
    bool ambiguous_wide = false;     // draws the box, shade and block characters two wide
    bool kitty_keyboard = false;     // answered the keyboard flags query
    // The DECSCUSR shape that gives the user's cursor back: the one it answered, else the
    // one that means the terminal's own default there.
    int cursor_shape_back = cursor_shape_default;
};

// The environment's part: TERM, and whether we run inside tmux (TMUX set, and no STY of a
// GNU screen that may be inside it) or with a locale of an 8-bit character set. term is
// nullptr when TERM is unset.
TerminalTraits traits_of_environment(const char* term, bool inside_tmux, bool eight_bit_locale);

// The answers' part: the kitty flags, the cursor's shape, the width of the glyph measured,
// and which of GNU screen and tmux it is.
void take_answers(TerminalTraits& traits, const TerminalReplies& replies);

}  // namespace kax
