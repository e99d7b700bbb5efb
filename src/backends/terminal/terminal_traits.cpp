#include "backends/terminal/terminal_traits.hpp"

namespace kax {

namespace {

// Columns a glyph of ambiguous width moves the cursor in a terminal that draws it wide.
constexpr int wide_glyph_columns = 2;

}  // namespace

TerminalTraits traits_of_environment(const char* term, bool inside_tmux, bool eight_bit_locale) {
    TerminalTraits t;
    t.ascii_only = eight_bit_locale;
    if (term == nullptr) return t;
    const std::string_view name = term;
    t.can_draw = name != "dumb";
    if (name == "dumb") t.keyboard_query = t.cursor_shape_query = false;
    if (name == "linux") {
        // The console has 16 colours, bright as bold, a cursor form of its own, no keyboard
        // protocol, and shows an unknown ESC P on the screen.
        t.colour = ColourMode::ansi16;
        t.bright_by_bold = true;
        t.cursor_form = CursorForm::linux_console;
        t.keyboard_query = t.cursor_shape_query = false;
    }
    // GNU screen drops 24-bit SGR, erases in the default colours and shows the text of a
    // DECRQSS; tmux, which also calls itself screen, does none of that and is told apart
    // by TMUX.
    const bool gnu_screen = name.starts_with("screen") && !inside_tmux;
    if (gnu_screen) {
        t.colour = ColourMode::ansi16;
        t.background_erase = false;
    }
    if (name.starts_with("screen") || name.starts_with("tmux")) t.cursor_shape_query = false;
    // st reads the keyboard-flags query as "restore cursor".
    if (name.starts_with("st")) t.keyboard_query = false;
    // Terminals that do not show SGR 5.
    t.blink_by_timer = name == "xterm-kitty" || name.starts_with("alacritty");
    // urxvt answers no DECRQSS and takes 0 for a blinking block; its own default is steady.
    if (name.starts_with("rxvt")) t.cursor_shape_back = cursor_shape_steady_block;
    return t;
}

void take_answers(TerminalTraits& traits, const TerminalReplies& replies) {
    traits.kitty_keyboard = traits.keyboard_query && replies.keyboard_flags.has_value();
    if (replies.cursor_shape && *replies.cursor_shape >= cursor_shape_default &&
        *replies.cursor_shape <= cursor_shape_largest) {
        traits.cursor_shape_back = *replies.cursor_shape;
    }
    // The glyph is written at the top left (see the start-up queries).
    if (replies.cursor_after_glyph && replies.cursor_after_glyph->first == 1) {
        traits.ambiguous_wide = replies.cursor_after_glyph->second == 1 + wide_glyph_columns;
    }
}

}  // namespace kax
