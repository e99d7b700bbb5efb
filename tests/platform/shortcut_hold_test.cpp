// The hold on modifier keys pressed alone, as scripts of key actions: what reaches the core
// and in which order, for the shortcuts a desktop keeps and the keys a game gets.
#include "platform/shortcut_hold.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kax {
namespace {

// A script's words: a key and its motion ("Shift+" a press, "Shift*" a repeat, "Shift-"
// a release), or a notice from the source ("focus-lost", "shortcut").
struct Named {
    const char* name;
    PcKey key;
};
// Read both ways: action_of looks up a key by name and word_of a name by key. A name or key listed
// twice would make the two disagree, since both loops keep the last match.
constexpr Named keys[] = {
    {"Shift", PcKey::left_shift}, {"RShift", PcKey::right_shift}, {"Ctrl", PcKey::left_ctrl},
    {"RCtrl", PcKey::right_ctrl}, {"Alt", PcKey::left_alt},       {"AltGr", PcKey::right_alt},
    {"a", PcKey::character},      {"Enter", PcKey::enter},        {"Caps", PcKey::caps_lock},
    {"Super", PcKey::other},
};

// The last character gives the motion and the rest the name, so "Shift*" is a repeat of
// left_shift. The word must not be empty, as back() needs a character. A name missing from the
// table leaves the key at its default without failing.
PcKeyAction action_of(const std::string& word) {
    PcKeyAction a;
    const char motion = word.back();
    // Any ending other than + or * counts as a release, not just a minus sign.
    a.motion = motion == '+'   ? KeyMotion::press
               : motion == '*' ? KeyMotion::repeat
                               : KeyMotion::release;
    const std::string name = word.substr(0, word.size() - 1);
    for (const Named& k : keys) {
        if (name == k.name) a.key = k.key;
    }
    // Only a character key gets a base; the modifiers and the other named keys keep the default.
    if (a.key == PcKey::character) a.base = 'a';
    return a;
}

// Writes an action back in the script's notation, so input and output compare as text. A key
// outside the table shows as "?", which matches no expected word. Only key and motion are shown;
// base and held are not.
std::string word_of(const PcKeyAction& a) {
    std::string name = "?";
    for (const Named& k : keys) {
        if (k.key == a.key) name = k.name;
    }
    return name + (a.motion == KeyMotion::press ? "+" : a.motion == KeyMotion::repeat ? "*" : "-");
}

// Plays one script through a fresh hold, so no case inherits a held key from another. What is
// still held back when the script ends is missing from the result: "Ctrl+ Alt+" gives only
// "Ctrl+".
std::string delivered(const std::string& script) {
    ShortcutHold hold;
    std::vector<PcKeyAction> out;
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        // The notices are matched before action_of, which would read "focus-lost" as the release
        // of a key named "focus-los".
        if (word == "focus-lost") {
            hold_focus_lost(hold);
        } else if (word == "shortcut") {
            hold_shortcut_taken(hold);
        } else {
            hold_key_action(hold, action_of(word), out);
        }
    }
    std::string shown;
    for (const PcKeyAction& a : out) shown += (shown.empty() ? "" : " ") + word_of(a);
    return shown;
}

// The expected text is the full output in order, with single spaces between words; an empty one
// means that nothing reached the core.
struct Case {
    const char* name;
    const char* script;
    const char* delivered;
};

// clang-format off
const Case cases[] = {
    {"Shift alone, at its release",        "Shift+",                        ""},
    {"Shift alone, released",              "Shift+ Shift-",                 "Shift+ Shift-"},
    {"its repeats with it, in order",      "Ctrl+ Ctrl* Ctrl* Ctrl-",       "Ctrl+ Ctrl* Ctrl* Ctrl-"},
    {"Shift before its letter",            "Shift+ a+ a- Shift-",           "Shift+ a+ a- Shift-"},
    {"Ctrl then Alt: Ctrl at Alt's press", "Ctrl+ Alt+",                    "Ctrl+"},
    {"right-hand modifiers alike",         "RShift+ RCtrl+ AltGr+ a+",      "RShift+ RCtrl+ AltGr+ a+"},
    {"a release of another key",           "a+ Shift+ a-",                  "a+ Shift+ a-"},
    {"Caps Lock is no modifier",           "Caps+",                         "Caps+"},
    {"Alt+Tab away: the focus goes",       "Alt+ focus-lost Alt-",          ""},
    {"Alt+Tab, its repeats dropped too",   "Alt+ focus-lost Alt* Alt* Alt-", ""},
    {"Alt+Enter, the window's toggle",     "Alt+ shortcut Alt-",            ""},
    {"the toggle twice, Alt held",         "Alt+ shortcut shortcut Alt-",   ""},
    {"Alt held past the toggle types",     "Alt+ shortcut a+ a- Alt-",      "a+ a-"},
    {"pressed again after the drop",       "Alt+ focus-lost Alt+ Alt-",     "Alt+ Alt-"},
    {"the focus goes with nothing held",   "Shift+ Shift- focus-lost a+",   "Shift+ Shift- a+"},
    {"a delivered Ctrl stays delivered",   "Ctrl+ a+ focus-lost a- Ctrl-",  "Ctrl+ a+ a- Ctrl-"},
    {"Super passes by a held Alt",         "Alt+ Super+ Super- Alt-",      "Super+ Super- Alt+ Alt-"},
    {"Shift dropped, Ctrl still held back", "Shift+ focus-lost Ctrl+ Shift- Ctrl-", "Ctrl+ Ctrl-"},
    // A modifier held until it repeats is no shortcut on its way: every repeat is a press.
    {"the press goes at the first repeat", "Shift+ Shift*",                 "Shift+ Shift*"},
    {"each repeat after it goes at once",  "Shift+ Shift* Shift* Shift*",   "Shift+ Shift* Shift* Shift*"},
    {"the focus goes after a repeat",      "Alt+ Alt* focus-lost Alt* Alt-", "Alt+ Alt* Alt* Alt-"},
    {"the toggle after a repeat",          "Alt+ Alt* shortcut Alt-",       "Alt+ Alt* Alt-"},
};
// clang-format on

TEST(ShortcutHold, WhatReachesTheCore) {
    for (const Case& c : cases) {
        EXPECT_EQ(delivered(c.script), c.delivered) << c.name << ": " << c.script;
    }
}

// The scripts compare only key and motion, so this test compares whole actions. The two carry
// different held states, so a press rebuilt from the letter's state would not equal the original.
TEST(ShortcutHold, TheHeldPressKeepsWhatItsSourceSaid) {
    ShortcutHold hold;
    std::vector<PcKeyAction> out;
    PcKeyAction shift;
    shift.key = PcKey::left_shift;
    shift.held.ctrl = true;
    hold_key_action(hold, shift, out);
    PcKeyAction letter = action_of("a+");
    letter.held = {true, true, false, false};
    hold_key_action(hold, letter, out);
    // An assertion that stops the test here, because the lines below index out[0] and out[1].
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], shift);
    EXPECT_EQ(out[1], letter);
}

}  // namespace
}  // namespace kax
