/*
 * Turns an edit or a tap into key actions, a press followed at once by its release, and these into
 * key outputs. An edit's actions go through the keyboard's modifier hold, which it shares with the
 * real key events, so both reach the core in order. A tap keeps no state and skips the hold.
 */
#include "backends/web/text_input.hpp"

#include <algorithm>

#include "text/line_ends.hpp"
#include "text/utf8.hpp"

namespace kax {

namespace {

constexpr char32_t carriage_return = U'\r';
constexpr char32_t line_feed = U'\n';

// Copies all but the motion and the text, so the release names the same key as its press.
PcKeyAction release_of(PcKeyAction press) {
    press.motion = KeyMotion::release;
    press.text.clear();
    return press;
}

void press_and_release(const PcKeyAction& press, std::vector<PcKeyAction>& out) {
    out.push_back(press);
    out.push_back(release_of(press));
}

PcKeyAction press_of(PcKey key) {
    PcKeyAction a;
    a.key = key;
    return a;
}

void insert_text(std::string_view text, std::vector<PcKeyAction>& out) {
    // Lives for one call: a CR LF is joined only within one edit's text.
    LineEnds ends;
    for (const char32_t c : utf8_decode(text)) {
        // Skips the second half of a line end: "a", CR, LF, "b" gives a, one Enter, b. A lone LF
        // goes on as a CR.
        if (line_already_ended(ends, c)) continue;
        press_and_release(pc_character_action(c == line_feed ? carriage_return : c), out);
    }
}

}  // namespace

TextEdit text_edit_of(std::string_view input_type) {
    const auto n =
        std::find_if(text_edit_names.begin(), text_edit_names.end(),
                     [input_type](const TextEditName& e) { return e.name == input_type; });
    return n == text_edit_names.end() ? TextEdit::none : n->edit;
}

void text_input_actions(TextEdit edit, std::string_view text, std::vector<PcKeyAction>& out) {
    switch (edit) {
        case TextEdit::insert:
            insert_text(text, out);
            break;
        case TextEdit::delete_backward:
            press_and_release(press_of(PcKey::backspace), out);
            break;
        case TextEdit::delete_forward:
            press_and_release(press_of(PcKey::del), out);
            break;
        case TextEdit::line_break:
            press_and_release(press_of(PcKey::enter), out);
            break;
        case TextEdit::none:
            break;
    }
}

void text_input_outputs(BrowserKeyboard& keyboard, TextEdit edit, std::string_view text,
                        std::vector<KeyOutput>& out) {
    std::vector<PcKeyAction> actions;
    text_input_actions(edit, text, actions);
    deliver_key_actions(keyboard, actions, out);
}

void tap_outputs(std::vector<KeyOutput>& out) {
    std::vector<PcKeyAction> actions;
    press_and_release(press_of(PcKey::left_shift), actions);
    // Given straight to the keyboard rules, so a modifier waiting in the hold stays there.
    for (const PcKeyAction& a : actions) pc_key_outputs(a, out);
}

}  // namespace kax
