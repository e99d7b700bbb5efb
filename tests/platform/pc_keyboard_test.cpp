// The PC keyboard rules as every keyboard source meets them: for each key, the keystroke
// that legacy terminal input, the kitty keyboard protocol and a sim tap of the byte make.
#include "platform/pc_keyboard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/sim/sim_platform.hpp"
#include "backends/terminal/key_decoder.hpp"
#include "text/cp437.hpp"

namespace kax {

// GoogleTest finds PrintTo by argument-dependent lookup, so the declaration stands in kax itself;
// inside the unnamed namespace it would name a different function with no definition.
void PrintTo(const KeyOutput& k, std::ostream* os);  // with the legacy decoder's tests

namespace {

// One key with its form in each source. An empty string or an empty sim byte skips that source,
// while an empty stroke is an expectation: the key must make its event but no keystroke, as PrtSc
// does.
struct Case {
    const char* name;
    std::string legacy;          // legacy terminal input; empty: no legacy form
    std::string kitty;           // the kitty keyboard protocol's press; empty: none
    std::optional<uint8_t> sim;  // the byte a sim tap types, if it can
    // Can differ from the stroke's key: Shift+1 is a digit event whose stroke is '!' with key
    // other. Legacy input has just the '!' byte, so there the event's key is other too.
    Key key;                     // of the press's event
    std::optional<Keystroke> stroke;
};

// These helpers fill Keystroke's fields in the order character, key, shift, ctrl, alt. The
// character is a code page 437 byte, so ä is 0x84, not its UTF-8 bytes.
Keystroke typed_as(uint8_t c, Key key, bool shift = false) {
    return Keystroke{c, key, shift};
}
// The character is the control code, not the letter: Ctrl+C carries 3, and Ctrl+Enter 10 where
// plain Enter carries 13.
Keystroke ctrl_char(uint8_t c, Key key) {
    return Keystroke{c, key, false, true};
}
Keystroke named(Key key, bool shift = false) {
    return Keystroke{0, key, shift};
}
// Ctrl+2 also lands here: its control code is 0, the value that means no character.
Keystroke ctrl_named(Key key) {
    return Keystroke{0, key, false, true};
}
// Alt drops the character and keeps the key: Alt+x and Alt+Shift+x differ in the shift flag alone,
// and Alt+ä is left with key other.
Keystroke alt_named(Key key, bool shift = false) {
    return Keystroke{0, key, shift, false, true};
}
// The shift flag goes with a capital letter however it came about: Caps Lock+a expects it too. The
// rows for Ä, Ö and Å use typed_as instead and leave it unset.
Keystroke capital(uint8_t c) {
    return Keystroke{c, Key::letter, true};
}

using enum Key;
constexpr auto none = std::nullopt;
// Built by count because a string made from the literal "\0" would be empty, and the test would
// skip the legacy form. It must stay above the table, whose initialisation copies it.
const std::string nul(1, '\0');  // Ctrl+2 on a terminal

// clang-format off
const Case cases[] = {
    // Characters, from their text or, without it, from the key and the modifiers.
    {"a",                 "a",        "\x1b[97;;97u",     'a',  letter, typed_as('a', letter)},
    {"A",                 "A",        "\x1b[97;2;65u",    'A',  letter, capital('A')},
    {"Shift+a, no text",  "",         "\x1b[97;2u",       none, letter, capital('A')},
    {"Caps Lock+a",       "",         "\x1b[97;65u",      none, letter, capital('A')},
    {"7",                 "7",        "\x1b[55;;55u",     '7',  digit,  typed_as('7', digit)},
    {"!",                 "!",        "",                 '!',  other,  typed_as('!', other)},
    {"Shift+1",           "",         "\x1b[49;2;33u",    none, digit,  typed_as('!', other)},
    {"space",             " ",        "\x1b[32;;32u",     ' ',  space,  typed_as(' ', space)},
    {"ä",                 "\xc3\xa4", "\x1b[228u",        0x84, other,  typed_as(0x84, other)},
    {"Ä",                 "\xc3\x84", "\x1b[228;2;196u",  0x8E, other,  typed_as(0x8E, other)},
    {"Shift+ä, no text",  "",         "\x1b[228;2u",      none, other,  typed_as(0x8E, other)},
    {"Caps Lock+ä",       "",         "\x1b[228;65u",     none, other,  typed_as(0x8E, other)},
    {"Shift+Caps Lock+ä", "",         "\x1b[228;66u",     none, other,  typed_as(0x84, other)},
    {"Shift+ö, no text",  "",         "\x1b[246;2u",      none, other,  typed_as(0x99, other)},
    {"Shift+ö, its shifted key", "",  "\x1b[246:214;2u",  none, other,  typed_as(0x99, other)},
    {"Shift+1, its shifted key", "",  "\x1b[49:33;2u",    none, digit,  typed_as('!', other)},
    {"Shift+Caps Lock+ä, shifted", "", "\x1b[228:196;66u", none, other, typed_as(0x84, other)},
    {"Å",                 "\xc3\x85", "\x1b[229;2;197u",  0x8F, other,  typed_as(0x8F, other)},
    {"∩, as text",        "\xe2\x88\xa9", "",             0xEF, other,  typed_as(0xEF, other)},
    {"€ has no glyph",    "\xe2\x82\xac", "\x1b[8364u",   none, other,  none},
    {"☺ is no Ctrl+A",    "\xe2\x98\xba", "\x1b[9786u",   none, other,  none},
    {"keypad 1",          "",         "\x1b[57400;129;49u", none, other, typed_as('1', digit)},
    {"keypad *",          "",         "\x1b[57411;;42u",  none, prtsc,  typed_as('*', other)},
    // Keys with a control character of their own.
    {"Enter",             "\r",       "\x1b[13u",         13,   enter,  typed_as(13, enter)},
    {"Ctrl+Enter",        "",         "\x1b[13;5u",       none, enter,  ctrl_char(10, enter)},
    {"Tab",               "\t",       "\x1b[9u",          9,    tab,    typed_as(9, tab)},
    {"Backspace as DEL",  "\x7f",     "\x1b[127u",        0x7F, backspace, typed_as(8, backspace)},
    {"Backspace as BS",   "\x08",     "",                 8,    backspace, typed_as(8, backspace)},
    {"Esc",               "\x1b",     "\x1b[27u",         27,   escape, typed_as(27, escape)},
    // Ctrl with a key.
    {"Ctrl+C",            "\x03",     "\x1b[99;5u",       3,    letter, ctrl_char(3, letter)},
    {"Ctrl+J",            "\n",       "\x1b[106;5u",      10,   letter, ctrl_char(10, letter)},
    {"Ctrl+Shift+Z",      "\x1a",     "\x1b[122;6u",      26,   letter, ctrl_char(26, letter)},
    {"Ctrl+2",            nul,        "\x1b[50;5u",       0,    digit,  ctrl_named(digit)},
    {"Ctrl+\\",           "\x1c",     "\x1b[92;5u",       28,   other,  ctrl_char(28, other)},
    {"Ctrl+]",            "\x1d",     "\x1b[93;5u",       29,   other,  ctrl_char(29, other)},
    {"Ctrl+6",            "\x1e",     "\x1b[54;5u",       30,   digit,  ctrl_char(30, other)},
    {"Ctrl+-",            "\x1f",     "\x1b[45;5u",       31,   other,  ctrl_char(31, other)},
    {"Ctrl+1",            "",         "\x1b[49;5u",       none, digit,  none},
    {"Ctrl+keypad 1",     "",         "\x1b[57400;133u",  none, other,  none},
    {"Ctrl+PrtSc",        "",         "\x1b[57361;5u",    none, prtsc,  ctrl_named(prtsc)},
    {"Ctrl+keypad *",     "",         "\x1b[57411;5u",    none, prtsc,  ctrl_named(prtsc)},
    // Alt with a key names the key.
    {"Alt+x",             "\x1bx",    "\x1b[120;3u",      none, letter, alt_named(letter)},
    {"Alt+Shift+x",       "\x1bX",    "\x1b[120;4;88u",   none, letter, alt_named(letter, true)},
    {"Alt+ä",             "\x1b\xc3\xa4", "\x1b[228;3u",  none, other,  alt_named(other)},
    {"Alt+Enter",         "\x1b\r",   "\x1b[13;3u",       none, enter,  alt_named(enter)},
    {"Alt+Esc",           "\x1b\x1b", "\x1b[27;3u",       none, escape, alt_named(escape)},
    // Keys without a character.
    {"Shift+Tab",         "\x1b[Z",   "\x1b[9;2u",        none, tab,    named(tab, true)},
    {"Ctrl+Tab",          "",         "\x1b[9;5u",        none, tab,    ctrl_named(tab)},
    {"Up",                "\x1b[A",   "\x1b[A",           none, up,     named(up)},
    {"Ctrl+Left",         "\x1b[1;5D", "\x1b[1;5D",       none, left,   ctrl_named(left)},
    {"Ctrl+End",          "\x1b[1;5F", "\x1b[1;5F",       none, end,    ctrl_named(end)},
    {"Ctrl+PgDn",         "\x1b[6;5~", "\x1b[6;5~",       none, page_down, ctrl_named(page_down)},
    {"Ins",               "\x1b[2~",  "\x1b[2~",          none, ins,    named(ins)},
    {"keypad Del",        "",         "\x1b[57426u",      none, del,    named(del)},
    {"F1",                "\x1bOP",   "\x1b[P",           none, f1,     named(f1)},
    {"Shift+F1",          "\x1b[1;2P", "\x1b[1;2P",       none, f1,     named(f1, true)},
    {"Alt+F10",           "\x1b[21;3~", "\x1b[21;3~",     none, f10,    alt_named(f10)},
    {"Ctrl+F12",          "\x1b[24;5~", "\x1b[24;5~",     none, f12,    ctrl_named(f12)},
    // Keys that make no keystroke.
    {"PrtSc",             "",         "\x1b[57361u",      none, prtsc,  none},
    // A modifier alone reaches the rules at its release (the hold).
    {"left Shift",        "",         "\x1b[57441;2u\x1b[57441;1:3u", none, left_shift, none},
    {"right Ctrl",        "",         "\x1b[57448;5u\x1b[57448;1:3u", none, other,  none},
    {"Caps Lock",         "",         "\x1b[57358u",      none, caps_lock, none},
};
// clang-format on

std::vector<KeyOutput> decoded(std::string_view bytes, bool kitty) {
    // Feeds the bytes to a fresh decoder, so no state passes from one key to the next. The same
    // entry point reads both encodings; the kitty flag has to be set before the bytes go in.
    KeyDecoder decoder;
    decoder.kitty = kitty;
    std::vector<KeyOutput> out;
    decode_bytes(decoder, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                 out);
    // A lone Esc byte could be the start of a longer sequence such as \x1b[A. The timeout tells
    // the decoder that nothing follows, and the pending byte can become the Esc key.
    decode_timeout(decoder, out);
    return out;
}

// The key events the sim delivers to the core.
struct Recorder final : CoreEvents {
    // Event and stroke are kept as one KeyOutput, the decoder's own form, so results from both can
    // be compared alike.
    std::vector<KeyOutput> keys;
    void key_event(const KeyEvent& event, const std::optional<Keystroke>& stroke) override {
        keys.push_back({event, stroke});
    }
    bool timer_wanted() const override { return false; }
    void timer_tick() override {}
    void music_tick() override {}
};

// Order matters here: the recorder has to be attached before events can reach it, the tap is set
// for tick 0, and sleeping one tick lets the sim's time pass so that the tap is delivered. The
// result holds a press and its release.
std::vector<KeyOutput> tapped(uint8_t byte) {
    SimPlatform sim;
    Recorder recorder;
    sim.platform().process.start_event_sources(recorder);
    sim.tap_char(0, byte);
    sim.platform().waiter.sleep_ticks(1);
    return recorder.keys;
}

TEST(PcKeyboard, EveryKeyMakesTheSameKeystrokeFromEverySource) {
    for (const Case& c : cases) {
        if (!c.legacy.empty()) {
            const std::vector<KeyOutput> keys = decoded(c.legacy, false);
            // The count is asserted rather than expected because keys[0] is read next; a failure
            // here ends the test and the remaining rows.
            ASSERT_EQ(keys.size(), 1u) << c.name << ", legacy";
            EXPECT_EQ(keys[0].event.key, c.key) << c.name << ", legacy";
            EXPECT_EQ(keys[0].stroke, c.stroke) << c.name << ", legacy";
        }
        if (!c.kitty.empty()) {
            std::vector<KeyOutput> keys = decoded(c.kitty, true);
            // A modifier's row holds a press and a release, since the hold gives out the press
            // when the release arrives. Dropping releases leaves one event to compare. In kitty's
            // form \x1b[57441;1:3u the :3 marks the release.
            std::erase_if(keys, [](const KeyOutput& k) { return k.event.release; });
            ASSERT_EQ(keys.size(), 1u) << c.name << ", kitty";
            EXPECT_EQ(keys[0].event.key, c.key) << c.name << ", kitty";
            EXPECT_EQ(keys[0].stroke, c.stroke) << c.name << ", kitty";
        }
        if (c.sim) {
            const std::vector<KeyOutput> keys = tapped(*c.sim);
            // A tap is a press and a release, so two events are due; the key and stroke are
            // checked on the first.
            ASSERT_EQ(keys.size(), 2u) << c.name << ", sim";
            EXPECT_FALSE(keys[0].event.release) << c.name << ", sim";
            EXPECT_EQ(keys[0].event.key, c.key) << c.name << ", sim";
            EXPECT_EQ(keys[0].stroke, c.stroke) << c.name << ", sim";
            EXPECT_TRUE(keys[1].event.release) << c.name << ", sim";
        }
    }
}

// Pause is the keyboard's Ctrl+Num Lock, Ctrl+Pause its Ctrl+Break, both whole at the press.
TEST(PcKeyboard, PauseAndBreakAreSentWholeAtThePress) {
    PcKeyAction pause;
    pause.key = PcKey::pause;
    std::vector<KeyOutput> out;
    // Of these three motions just the press may add an output. With the Ctrl press below, four
    // calls have to yield the two entries expected.
    for (const KeyMotion motion : {KeyMotion::press, KeyMotion::repeat, KeyMotion::release}) {
        pause.motion = motion;
        pc_key_outputs(pause, out);
    }
    // The loop leaves the motion at release, which would make no output, so it is set back.
    pause.motion = KeyMotion::press;
    pause.held.ctrl = true;
    pc_key_outputs(pause, out);
    const std::vector<KeyOutput> expected = {
        {KeyEvent{Key::num_lock, false, true, false}, std::nullopt},
        {KeyEvent{Key::scroll_lock, false, true, false}, std::nullopt},
    };
    EXPECT_EQ(out, expected);
}

// Each byte the sim taps makes the keystroke legacy input makes of the byte as a terminal
// sends it: itself below 0x80, its glyph's UTF-8 above.
TEST(PcKeyboard, AKeyThePcLacksMakesNoEvent) {
    PcKeyAction super;
    super.key = PcKey::other;
    // Alt is held because Alt with a key otherwise makes a stroke that names the key; here even
    // that must produce nothing.
    super.held.alt = true;
    std::vector<KeyOutput> out;
    for (const KeyMotion motion : {KeyMotion::press, KeyMotion::repeat, KeyMotion::release}) {
        super.motion = motion;
        pc_key_outputs(super, out);
    }
    EXPECT_TRUE(out.empty());
    // In kitty's encoding 57444 is the left Super key and the modifier value is 1 plus its bits,
    // so 9 is Super itself.
    EXPECT_TRUE(decoded("\x1b[57444;9u", true).empty()) << "Super from kitty";
}

TEST(PcKeyboard, EverySimByteAsTheTerminalSendsIt) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        // Made by count so that byte 0 gives a string of length one.
        std::string sent(1, static_cast<char>(byte));
        // From 0x80 up a byte stands for a code page 437 glyph, which a terminal sends as UTF-8:
        // 0x84 is ä and goes out as the two bytes C3 A4.
        if (byte >= 0x80) sent = cp437_utf8(byte);
        const std::vector<KeyOutput> terminal = decoded(sent, false);
        const std::vector<KeyOutput> sim = tapped(byte);
        ASSERT_EQ(terminal.size(), 1u) << "byte " << b;
        ASSERT_FALSE(sim.empty()) << "byte " << b;
        EXPECT_EQ(sim[0].stroke, terminal[0].stroke) << "byte " << b;
        EXPECT_EQ(sim[0].event.key, terminal[0].event.key) << "byte " << b;
    }
}

TEST(PcKeyboard, KeypadDigitKeysWithoutNumLockAreTheKeysBeneathTheirDigits) {
    // Each pair is a call's input and result. The 5 has no navigation key beneath it and gives
    // keypad_centre; the last six rows check that other keys map to themselves.
    const struct {
        PcKey digit, without_num_lock;
    } cases[] = {
        {PcKey::keypad_0, PcKey::ins},
        {PcKey::keypad_1, PcKey::end},
        {PcKey::keypad_2, PcKey::down},
        {PcKey::keypad_3, PcKey::page_down},
        {PcKey::keypad_4, PcKey::left},
        {PcKey::keypad_5, PcKey::keypad_centre},
        {PcKey::keypad_6, PcKey::right},
        {PcKey::keypad_7, PcKey::home},
        {PcKey::keypad_8, PcKey::up},
        {PcKey::keypad_9, PcKey::page_up},
        {PcKey::keypad_point, PcKey::del},
        // the keypad's other keys, and keys off it, stay themselves
        {PcKey::keypad_divide, PcKey::keypad_divide},
        {PcKey::keypad_enter, PcKey::keypad_enter},
        {PcKey::keypad_centre, PcKey::keypad_centre},
        {PcKey::character, PcKey::character},
        {PcKey::home, PcKey::home},
        {PcKey::other, PcKey::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keypad_key_without_num_lock(c.digit), c.without_num_lock)
            << static_cast<int>(c.digit);
    }
}

}  // namespace
}  // namespace kax
