#pragma once
// Text that reaches the page without key events (a phone's keyboard, an input method, a
// paste) made into what a PC keyboard would have sent for it: each character as the press it
// stands for (pc_character_action) and its release, the edits as the presses and releases of
// Backspace, Del and Enter. A tap on a touch screen is a key press too: one that types
// nothing, as Shift alone. Pure: input in, key outputs out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "backends/web/browser_keys.hpp"
#include "platform/pc_keyboard.hpp"

namespace kax {

// What an element's input event does.
enum class TextEdit : uint8_t { none, insert, delete_backward, delete_forward, line_break };

struct TextEditName {
    std::string_view name;  // the event's inputType
    TextEdit edit;
};
// A composition's own updates are not here: only the text it commits counts, once.
inline constexpr std::array<TextEditName, 6> text_edit_names = {{
    {"insertText", TextEdit::insert},
    {"insertFromPaste", TextEdit::insert},
    {"deleteContentBackward", TextEdit::delete_backward},
    {"deleteContentForward", TextEdit::delete_forward},
    {"insertLineBreak", TextEdit::line_break},
    {"insertParagraph", TextEdit::line_break},
}};

// The most characters of one edit's text that the page hands over (UTF-16 units, as the page
// counts): a paste far larger than the type-ahead queue could ever take keeps only its
// beginning, so that no paste of megabytes fills the page's memory.
inline constexpr std::size_t text_units_at_most = 4096;

// The edit of an inputType; one not named above edits nothing.
TextEdit text_edit_of(std::string_view input_type);

// The key actions of one edit: for inserted text (UTF-8) each character's press and release,
// with CR, LF and CR LF each one Enter, as a redirected input's line ends.
void text_input_actions(TextEdit edit, std::string_view text, std::vector<PcKeyAction>& out);

// What one edit gives the core, in order, after what the keyboard's modifier hold delivers
// before it.
void text_input_outputs(BrowserKeyboard& keyboard, TextEdit edit, std::string_view text,
                        std::vector<KeyOutput>& out);

// What a tap gives the core: Shift's press and release, which type nothing. It is no
// desktop's shortcut, so the modifier hold does not hold it back.
void tap_outputs(std::vector<KeyOutput>& out);

}  // namespace kax
