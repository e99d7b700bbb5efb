// Text that reaches the page without key events: each character as the press a PC keyboard
// makes for it and its release, the edits as their keys, line ends as Enter, and a tap.
#include "backends/web/text_input.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kax {
namespace {

// What the core gets, as text: each keystroke's character, "<key N>" for one without a
// character, and "-" for every release.
std::string shown(const std::vector<KeyOutput>& out) {
    std::string s;
    for (const KeyOutput& o : out) {
        if (o.event.release) {
            s += '-';
        } else if (!o.stroke) {
            s += "<none>";
        } else if (o.stroke->character != 0) {
            s += static_cast<char>(o.stroke->character);
        } else {
            s += "<key " + std::to_string(static_cast<int>(o.stroke->key)) + ">";
        }
    }
    return s;
}

std::string outputs(TextEdit edit, std::string_view text) {
    BrowserKeyboard k;
    std::vector<KeyOutput> out;
    text_input_outputs(k, edit, text, out);
    return shown(out);
}

std::string key(Key k) {
    return "<key " + std::to_string(static_cast<int>(k)) + ">";
}

TEST(TextInput, EditsAreThePressesOfAPcKeyboard) {
    struct Case {
        const char* input_type;
        std::string text;
        std::string want;
    } cases[] = {
        {"insertText", "ab", "a-b-"},
        {"insertText", "KÄX", "K-\x8E-X-"},
        {"insertText", "Åé", "\x8F-\x82-"},
        {"insertText", "ö€", "\x94-<none>-"},  // no code page 437 form: it types nothing
        {"insertText", "😀x", "<none>-x-"},
        {"insertFromPaste", "a\r\nb\nc\rd", "a-\r-b-\r-c-\r-d-"},
        {"insertFromPaste", "\n\n", "\r-\r-"},
        {"insertFromPaste", "\r\r\n", "\r-\r-"},
        {"insertText", "\t", "\t-"},
        {"deleteContentBackward", "", "\b-"},
        {"deleteContentForward", "", key(Key::del) + "-"},
        {"insertLineBreak", "", "\r-"},
        {"insertParagraph", "", "\r-"},
        {"insertCompositionText", "é", ""},  // the composition's text counts when it commits
        {"deleteWordBackward", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input_type) + " " + c.text);
        EXPECT_EQ(outputs(text_edit_of(c.input_type), c.text), c.want);
    }
}

// A capital is its letter's key with Shift, as where only characters arrive.
TEST(TextInput, CapitalsAreShiftWithTheirLetter) {
    std::vector<PcKeyAction> a;
    text_input_actions(TextEdit::insert, "Q", a);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], pc_character_action(U'Q'));
    EXPECT_EQ(a[1].motion, KeyMotion::release);
    EXPECT_EQ(a[1].base, U'q');
}

// A Shift held on a real keyboard reaches the core before the text that follows it.
TEST(TextInput, AHeldModifierGoesFirst) {
    BrowserKeyboard k;
    BrowserKeyInput shift;
    shift.code = "ShiftLeft";
    shift.key = "Shift";
    shift.shift = true;
    std::vector<KeyOutput> out;
    browser_key_outputs(k, shift, out);
    EXPECT_TRUE(out.empty());
    text_input_outputs(k, TextEdit::insert, "x", out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].event.key, Key::left_shift);
    EXPECT_EQ(shown({out[1], out[2]}), "x-");
}

TEST(TextInput, ATapIsAPressThatTypesNothing) {
    std::vector<KeyOutput> out;
    tap_outputs(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].event.key, Key::left_shift);
    EXPECT_FALSE(out[0].event.release);
    EXPECT_FALSE(out[0].stroke);
    EXPECT_TRUE(out[1].event.release);
}

}  // namespace
}  // namespace kax
