// The page's keys: KeyboardEvent codes to PC keys, the modifiers as they stood before each
// event, AltGr, repeats, and every held key let go when the page loses the keyboard.
#include "backends/web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kax {
namespace {

using Type = BrowserKeyInput::Type;

BrowserKeyInput down(std::string code, std::string key, bool shift = false, bool ctrl = false,
                     bool alt = false) {
    BrowserKeyInput in;
    in.code = std::move(code);
    in.key = std::move(key);
    in.shift = shift;
    in.ctrl = ctrl;
    in.alt = alt;
    in.num_lock = true;
    return in;
}

BrowserKeyInput up(std::string code, std::string key, bool shift = false, bool ctrl = false) {
    BrowserKeyInput in = down(std::move(code), std::move(key), shift, ctrl);
    in.type = Type::key_up;
    return in;
}

std::vector<PcKeyAction> take(BrowserKeyboard& k, const BrowserKeyInput& in) {
    std::vector<PcKeyAction> out;
    take_browser_key(k, in, out);
    return out;
}

// What the script reads and what it sends come back as the event it stood for.
TEST(BrowserKeys, TheScriptsCodesAreTheTablesOwn) {
    EXPECT_EQ(browser_key_codes(),
              R"({"types":{"keydown":0,"keyup":1,"focuslost":2},"flags":{"Shift":1,"Control":2,)"
              R"("Alt":4,"AltGraph":8,"CapsLock":16,"NumLock":32,"repeat":64,"isComposing":128}})");
    struct Case {
        int type;
        int flags;
        Type want;
        std::vector<bool BrowserKeyInput::*> set;
    };
    using In = BrowserKeyInput;
    const Case cases[] = {
        {0, 0, Type::key_down, {}},
        {0, 1 | 64, Type::key_down, {&In::shift, &In::repeat}},
        {1, 2 | 4, Type::key_up, {&In::ctrl, &In::alt}},
        {1, 8 | 16 | 32, Type::key_up, {&In::alt_graph, &In::caps_lock, &In::num_lock}},
        {0, 128, Type::key_down, {&In::composing}},
        {2, 0, Type::focus_lost, {}},
        {7, 0, Type::focus_lost, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.flags);
        const BrowserKeyInput in = browser_key_input(c.type, c.flags);
        EXPECT_EQ(in.type, c.want);
        for (const BrowserKeyFlag& f : browser_key_flags) {
            const bool want = std::find(c.set.begin(), c.set.end(), f.field) != c.set.end();
            EXPECT_EQ(in.*f.field, want) << f.name;
        }
    }
}

TEST(BrowserKeys, CodesArePcKeys) {
    struct Case {
        const char* code;
        bool keypad_digits;
        PcKey key;
    } cases[] = {
        {"KeyA", true, PcKey::character},
        {"Digit0", true, PcKey::character},
        {"Semicolon", true, PcKey::character},
        {"IntlBackslash", true, PcKey::character},
        {"F1", true, PcKey::f1},
        {"F12", true, PcKey::f12},
        {"F13", true, PcKey::other},
        {"Numpad7", true, PcKey::keypad_7},
        {"Numpad7", false, PcKey::home},
        {"NumpadDecimal", false, PcKey::del},
        {"NumpadMultiply", true, PcKey::keypad_multiply},
        {"Pause", true, PcKey::pause},
        {"ControlRight", true, PcKey::right_ctrl},
        {"AltRight", true, PcKey::right_alt},
        {"MetaLeft", true, PcKey::other},
        {"Keya", true, PcKey::other},
        {"", true, PcKey::other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc_key_of_code(c.code, c.keypad_digits), c.key) << c.code;
    }
}

TEST(BrowserKeys, ModifiersAsTheyStoodBefore) {
    BrowserKeyboard k;
    // Shift's own press: not yet held; the letter after it: held; its release: still held.
    auto a = take(k, down("ShiftLeft", "Shift", true));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].key, PcKey::left_shift);
    EXPECT_FALSE(a[0].held.shift);
    a = take(k, down("Semicolon", "Ö", true));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(a[0].held.shift);
    EXPECT_EQ(a[0].text, U"Ö");
    EXPECT_EQ(a[0].base, U';');
    EXPECT_TRUE(a[0].text_reported);
    a = take(k, up("ShiftLeft", "Shift"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].motion, KeyMotion::release);
    EXPECT_TRUE(a[0].held.shift);
    // The other Shift still held when one is pressed.
    take(k, down("ShiftRight", "Shift", true));
    a = take(k, down("ShiftLeft", "Shift", true));
    EXPECT_TRUE(a[0].held.shift);
}

TEST(BrowserKeys, AltGrIsNoCtrlOrAlt) {
    BrowserKeyboard k;
    // Some systems report AltGr as Ctrl and Alt with it.
    take(k, down("AltRight", "AltGraph", false, true, true));
    BrowserKeyInput at = down("Digit2", "@", false, true, true);
    at.alt_graph = true;
    const auto a = take(k, at);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].held.ctrl);
    EXPECT_FALSE(a[0].held.alt);
    EXPECT_EQ(a[0].text, U"@");
}

TEST(BrowserKeys, NamedKeysAndDeadKeysTypeNoText) {
    BrowserKeyboard k;
    for (const char* key : {"Enter", "Dead", ""}) {
        const auto a = take(k, down("BracketRight", key));
        ASSERT_EQ(a.size(), 1u);
        EXPECT_TRUE(a[0].text.empty()) << key;
    }
}

// A code that names no key: the character its key types is the press, and nothing when it
// types none; keys whose text comes in input or paste events are the browser's.
TEST(BrowserKeys, KeysWithoutAUsableCode) {
    struct Case {
        BrowserKeyInput in;
        bool taken;
        std::vector<int> strokes;  // characters; a keystroke without one: 1000 + its key
    };
    BrowserKeyInput composing = down("KeyA", "a");
    composing.composing = true;
    const Case cases[] = {
        {down("", "ö"), true, {0x94}},
        {down("Unidentified", "@"), true, {'@'}},
        {down("Lang9", "Ä"), true, {0x8E}},
        {down("", "A"), true, {'A'}},
        {down("", "€"), true, {}},  // no code page 437 form
        {down("", "Unidentified"), false, {}},
        {down("", "Enter"), false, {}},  // its line break comes as an input event
        {down("KeyA", "Process"), false, {}},
        {down("KeyA", "Unidentified"), false, {}},
        {composing, false, {}},
        {down("KeyV", "v", false, true), false, {}},
        {down("KeyV", "V", true, true), false, {}},
        {down("Insert", "Insert", true), false, {}},
        {down("KeyV", "v", false, true, true), true, {1000 + static_cast<int>(Key::letter)}},
        {down("Insert", "Insert"), true, {1000 + static_cast<int>(Key::ins)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.code + " " + c.in.key);
        BrowserKeyboard k;
        std::vector<KeyOutput> out;
        EXPECT_EQ(browser_key_outputs(k, c.in, out), c.taken);
        std::vector<int> strokes;
        for (const KeyOutput& o : out) {
            if (!o.stroke) continue;
            const Keystroke& s = *o.stroke;
            strokes.push_back(s.character != 0 ? s.character : 1000 + static_cast<int>(s.key));
        }
        EXPECT_EQ(strokes, c.strokes);
        EXPECT_EQ(k.pressed.size(), c.taken ? 1u : 0u);
    }
}

// Keys without a code are told apart by their characters; a release that names another
// (Shift let go first) releases the newest of them.
TEST(BrowserKeys, KeysWithoutACodeAreReleasedByTheirCharacters) {
    BrowserKeyboard k;
    take(k, down("", "a"));
    take(k, down("", "b"));
    EXPECT_EQ(k.pressed.size(), 2u);
    auto a = take(k, up("", "a"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].motion, KeyMotion::release);
    EXPECT_EQ(a[0].base, U'a');
    take(k, down("", "C", true));
    a = take(k, up("", "c"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].base, U'c');
    a = take(k, up("", "x"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].base, U'b');
    EXPECT_TRUE(k.pressed.empty());
    EXPECT_TRUE(take(k, up("", "b")).empty());
}

TEST(BrowserKeys, RepeatsAndReleases) {
    BrowserKeyboard k;
    take(k, down("KeyA", "a"));
    BrowserKeyInput again = down("KeyA", "a");
    again.repeat = true;
    auto a = take(k, again);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].motion, KeyMotion::repeat);
    EXPECT_EQ(k.pressed.size(), 1u);
    a = take(k, up("KeyA", "a"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].base, U'a');
    // Released already: nothing more.
    EXPECT_TRUE(take(k, up("KeyA", "a")).empty());
}

TEST(BrowserKeys, KeypadFollowsNumLockAndShiftAtItsPress) {
    BrowserKeyboard k;
    BrowserKeyInput home = down("Numpad7", "Home");
    home.num_lock = false;
    EXPECT_EQ(take(k, home)[0].key, PcKey::home);
    // Released under Num Lock: named as it was pressed.
    BrowserKeyInput release = up("Numpad7", "7");
    EXPECT_EQ(take(k, release)[0].key, PcKey::home);
    EXPECT_EQ(take(k, down("Numpad7", "Home", true))[0].key, PcKey::home);  // Shift
    EXPECT_EQ(take(k, down("Numpad8", "8"))[0].key, PcKey::keypad_8);
    // A digit typed is Num Lock on, where the system does not report the lock.
    BrowserKeyInput nine = down("Numpad9", "9");
    nine.num_lock = false;
    EXPECT_EQ(take(k, nine)[0].key, PcKey::keypad_9);
}

TEST(BrowserKeys, FocusLostReleasesEveryHeldKeyNewestFirst) {
    BrowserKeyboard k;
    take(k, down("ControlLeft", "Control", false, true));
    take(k, down("ShiftLeft", "Shift", true, true));
    take(k, down("KeyX", "X", true, true));
    BrowserKeyInput lost;
    lost.type = Type::focus_lost;
    const auto a = take(k, lost);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].key, PcKey::character);
    EXPECT_EQ(a[0].base, U'x');
    EXPECT_EQ(a[1].key, PcKey::left_shift);
    EXPECT_TRUE(a[1].held.shift);
    EXPECT_EQ(a[2].key, PcKey::left_ctrl);
    EXPECT_FALSE(a[2].held.shift);
    EXPECT_TRUE(a[2].held.ctrl);
    for (const PcKeyAction& r : a) EXPECT_EQ(r.motion, KeyMotion::release);
    EXPECT_TRUE(k.pressed.empty());
    // Their releases, when the keys come up elsewhere, give nothing more.
    EXPECT_TRUE(take(k, up("KeyX", "x")).empty());
}

TEST(BrowserKeys, LayoutMapGivesTheBase) {
    BrowserKeyboard k;
    BrowserKeyInput q = down("KeyQ", "a", false, true);
    q.base = "a";  // an AZERTY layout: Ctrl with this key is Ctrl+A
    EXPECT_EQ(take(k, q)[0].base, U'a');
}

TEST(BrowserKeys, ModifierAloneReachesTheCoreAtItsReleaseOrTheNextKey) {
    const auto outputs = [](BrowserKeyboard& k, const BrowserKeyInput& in) {
        std::vector<KeyOutput> out;
        browser_key_outputs(k, in, out);
        return out;
    };
    BrowserKeyboard k;
    EXPECT_TRUE(outputs(k, down("ShiftLeft", "Shift", true)).empty());
    auto out = outputs(k, up("ShiftLeft", "Shift"));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].event.key, Key::left_shift);
    EXPECT_FALSE(out[0].event.release);
    EXPECT_TRUE(out[1].event.release);
    // Shift held for a letter: just before it.
    outputs(k, down("ShiftLeft", "Shift", true));
    out = outputs(k, down("KeyA", "A", true));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].event.key, Key::left_shift);
    ASSERT_TRUE(out[1].stroke);
    EXPECT_EQ(out[1].stroke->character, 'A');
    // Alt pressed, then the page loses the focus (Alt+Tab): nothing of Alt reaches the core,
    // while the letter and Shift still held are let go.
    outputs(k, down("AltLeft", "Alt", true, false, true));
    BrowserKeyInput lost;
    lost.type = BrowserKeyInput::Type::focus_lost;
    out = outputs(k, lost);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].event.key, Key::letter);
    EXPECT_EQ(out[1].event.key, Key::left_shift);
    for (const KeyOutput& o : out) EXPECT_TRUE(o.event.release);
}

}  // namespace
}  // namespace kax
