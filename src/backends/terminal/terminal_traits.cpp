#include "backends/terminal/terminal_traits.hpp"

namespace kax {

namespace {

// Columns the measured glyph (U+2550, three bytes in UTF-8) moves the cursor: two in a
// terminal that draws glyphs of ambiguous width wide, three in one that takes each byte for
// a character of its own.
constexpr int wide_glyph_columns = 2;
constexpr int byte_columns = 3;
// The first number of the secondary attributes' answer.
constexpr int gnu_screen_kind = 83;
constexpr int tmux_kind = 84;

// GNU screen drops 24-bit SGR and erases in the default colours; tmux does neither.
void set_gnu_screen(TerminalTraits& t, bool gnu_screen) {
    t.colour = gnu_screen ? ColourMode::ansi16 : ColourMode::direct;
    t.background_erase = !gnu_screen;
}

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
    // GNU screen shows the text of a DECRQSS. tmux, which may call itself screen too, is
    // told apart by its answer to the kind query; until then by TMUX.
    const bool multiplexer = name.starts_with("screen") || name.starts_with("tmux");
    if (name.starts_with("screen") && !inside_tmux) set_gnu_screen(t, true);
    if (multiplexer) {
        t.cursor_shape_query = false;
        t.kind_query = true;
    }
    // Eterm has 16 colours and no more.
    if (name.starts_with("Eterm")) t.colour = ColourMode::ansi16;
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
        const int moved = replies.cursor_after_glyph->second - 1;
        traits.ambiguous_wide = moved == wide_glyph_columns;
        // A terminal that reads UTF-8 byte by byte is as old as its 16 colours: the ASCII
        // stand-ins, as for a locale of an 8-bit character set.
        if (moved == byte_columns) {
            traits.ascii_only = true;
            traits.colour = ColourMode::ansi16;
        }
    }
    if (traits.kind_query &&
        (replies.terminal_kind == gnu_screen_kind || replies.terminal_kind == tmux_kind)) {
        set_gnu_screen(traits, replies.terminal_kind == gnu_screen_kind);
    }
}

}  // namespace kax
