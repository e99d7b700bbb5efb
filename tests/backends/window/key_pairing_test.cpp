// SDL key events paired with their text: recorded sequences as SDL 2.26 sends them on X11
// with a Swedish layout, and the PC key actions they make.
#include "backends/window/key_pairing.hpp"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace kax {

// GoogleTest finds this through the namespace of PcKeyAction, so it has to stand in kax itself and
// not in the unnamed namespace below. It makes a failed comparison of key actions readable.
void PrintTo(const PcKeyAction& a, std::ostream* os) {
    // Indexed by the value of KeyMotion, so the order here must follow that of its enumerators.
    const char* motions[] = {"press", "repeat", "release"};
    const PcModifiers& m = a.held;
    *os << motions[static_cast<int>(a.motion)] << " key " << static_cast<int>(a.key) << " base U+"
        << std::hex << static_cast<uint32_t>(a.base) << std::dec << " held{"
        << (m.shift ? " shift" : "") << (m.ctrl ? " ctrl" : "") << (m.alt ? " alt" : "")
        << (m.caps_lock ? " caps" : "") << " } text {";
    // Hex stays set on a stream until changed, so dec is restored after each character to keep
    // later numbers decimal.
    for (const char32_t c : a.text)
        *os << " U+" << std::hex << static_cast<uint32_t>(c) << std::dec;
    *os << " }" << (a.text_reported ? "" : " (text not reported)");
}

namespace {

using Type = SdlKeyInput::Type;

// The modifiers are SDL's mask with this event already counted in: pressing left Shift carries
// KMOD_LSHIFT. The expected actions hold the state before the event instead, so the rows give the
// two different values.
SdlKeyInput down(int scancode, uint16_t modifiers = 0, int keycode = 0) {
    return {Type::key_down, scancode, keycode, false, modifiers, {}};
}
// SDL reports auto-repeat as a further key down with its repeat flag set, not as an event type of
// its own.
SdlKeyInput again(int scancode, uint16_t modifiers = 0, int keycode = 0) {
    return {Type::key_down, scancode, keycode, true, modifiers, {}};
}
// For a modifier's own release the mask has already lost it, so such rows pass 0 while the
// expected action still has the modifier held.
SdlKeyInput up(int scancode, uint16_t modifiers = 0, int keycode = 0) {
    return {Type::key_up, scancode, keycode, false, modifiers, {}};
}
// A text event names no key. Only its place in the order of events, after a key down, ties it to
// one.
SdlKeyInput typed(const char* utf8) {
    return {Type::text, 0, 0, false, 0, utf8};
}
SdlKeyInput focus(Type lost_or_gained) {
    return {lost_or_gained, 0, 0, false, 0, {}};
}

// text_reported is set even where the text is empty. That tells a key known to have typed nothing,
// such as a dead key, from one whose text is unknown, where the PC keyboard rules would have to
// supply the character.
PcKeyAction act(KeyMotion motion, PcKey key, char32_t base, PcModifiers held, std::u32string text) {
    PcKeyAction a{key, base, motion, held, std::move(text)};
    a.text_reported = true;
    return a;
}
PcKeyAction press(PcKey key, char32_t base = 0, PcModifiers held = {}, std::u32string text = {}) {
    return act(KeyMotion::press, key, base, held, std::move(text));
}
PcKeyAction repeat(PcKey key, char32_t base = 0, PcModifiers held = {}, std::u32string text = {}) {
    return act(KeyMotion::repeat, key, base, held, std::move(text));
}
// A release carries no text, but it keeps the base its key had at the press.
PcKeyAction release(PcKey key, char32_t base = 0, PcModifiers held = {}) {
    return act(KeyMotion::release, key, base, held, {});
}

constexpr PcModifiers none{};
constexpr PcModifiers shift{.shift = true};
constexpr PcModifiers ctrl{.ctrl = true};
constexpr PcModifiers alt{.alt = true};
constexpr PcModifiers caps{.caps_lock = true};

constexpr PcKey character = PcKey::character;
// SDL's keycode does not change with Shift, so the rows for ö and Ö both use this value and both
// expect the base ö. Only the text tells them apart.
constexpr int swedish_o_diaeresis = 0xF6;  // SDLK_ for ö: its code point

struct Case {
    const char* name;
    std::vector<SdlKeyInput> events;
    std::vector<PcKeyAction> keys;
};

// A modifier's press has held without that modifier and its release has it: in the Shift row the
// masks go from KMOD_LSHIFT to 0 while held goes from none to shift. AltGr comes as KMOD_MODE and
// leaves held empty, so it is not taken for Alt. Keypad 8 is a digit under Num Lock, but Up
// without it or with Shift. When the focus goes, X is released before Ctrl, newest first, and the
// releases SDL sends later add nothing because those keys are no longer held.
const std::vector<Case> cases = {
    {"Swedish ö",
     {down(SDL_SCANCODE_SEMICOLON, 0, swedish_o_diaeresis), typed("ö"),
      up(SDL_SCANCODE_SEMICOLON, 0, swedish_o_diaeresis)},
     {press(character, U'ö', none, U"ö"), release(character, U'ö')}},
    {"Swedish Ö: Shift held before it",
     {down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
      down(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, swedish_o_diaeresis), typed("Ö"),
      up(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, swedish_o_diaeresis), up(SDL_SCANCODE_LSHIFT, 0)},
     {press(PcKey::left_shift), press(character, U'ö', shift, U"Ö"),
      release(character, U'ö', shift), release(PcKey::left_shift, 0, shift)}},
    {"a dead key types nothing; its accent comes with the next key",
     {down(SDL_SCANCODE_EQUALS), up(SDL_SCANCODE_EQUALS), down(SDL_SCANCODE_E, 0, SDLK_e),
      typed("é"), up(SDL_SCANCODE_E, 0, SDLK_e)},
     {press(character), release(character), press(character, 'e', none, U"é"),
      release(character, 'e')}},
    {"Alt+letter: SDL's plain letter rides along",
     {down(SDL_SCANCODE_LALT, KMOD_LALT), down(SDL_SCANCODE_X, KMOD_LALT, SDLK_x), typed("x"),
      up(SDL_SCANCODE_X, KMOD_LALT, SDLK_x), up(SDL_SCANCODE_LALT, 0)},
     {press(PcKey::left_alt), press(character, 'x', alt, U"x"), release(character, 'x', alt),
      release(PcKey::left_alt, 0, alt)}},
    {"AltGr is no Alt: it types what the layout puts there",
     {down(SDL_SCANCODE_RALT, KMOD_MODE), down(SDL_SCANCODE_2, KMOD_MODE, SDLK_2), typed("@"),
      up(SDL_SCANCODE_2, KMOD_MODE, SDLK_2), up(SDL_SCANCODE_RALT, 0)},
     {press(PcKey::right_alt), press(character, '2', none, U"@"), release(character, '2'),
      release(PcKey::right_alt)}},
    {"Ctrl+letter: no text",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_C, KMOD_LCTRL, SDLK_c),
      up(SDL_SCANCODE_C, KMOD_LCTRL, SDLK_c), up(SDL_SCANCODE_LCTRL, 0)},
     {press(PcKey::left_ctrl), press(character, 'c', ctrl), release(character, 'c', ctrl),
      release(PcKey::left_ctrl, 0, ctrl)}},
    {"right Ctrl+digit: Ctrl held, SDL's digit rides along",
     {down(SDL_SCANCODE_RCTRL, KMOD_RCTRL), down(SDL_SCANCODE_1, KMOD_RCTRL, SDLK_1), typed("1")},
     {press(PcKey::right_ctrl), press(character, '1', ctrl, U"1")}},
    {"Shift alone, left and right",
     {down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), up(SDL_SCANCODE_LSHIFT, 0),
      down(SDL_SCANCODE_RSHIFT, KMOD_RSHIFT), up(SDL_SCANCODE_RSHIFT, 0)},
     {press(PcKey::left_shift), release(PcKey::left_shift, 0, shift), press(PcKey::right_shift),
      release(PcKey::right_shift, 0, shift)}},
    {"Pause: press, repeat and release of its own key",
     {down(SDL_SCANCODE_PAUSE), again(SDL_SCANCODE_PAUSE), up(SDL_SCANCODE_PAUSE)},
     {press(PcKey::pause), repeat(PcKey::pause), release(PcKey::pause)}},
    {"Ctrl+Pause (as xdotool sends it: Ctrl let go first)",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_PAUSE, KMOD_LCTRL),
      up(SDL_SCANCODE_LCTRL, 0), up(SDL_SCANCODE_PAUSE, 0)},
     {press(PcKey::left_ctrl), press(PcKey::pause, 0, ctrl), release(PcKey::left_ctrl, 0, ctrl),
      release(PcKey::pause)}},
    {"Ctrl+PrtSc, and keypad *",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL),
      up(SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL), up(SDL_SCANCODE_LCTRL, 0),
      down(SDL_SCANCODE_KP_MULTIPLY), typed("*")},
     {press(PcKey::left_ctrl), press(PcKey::print_screen, 0, ctrl),
      release(PcKey::print_screen, 0, ctrl), release(PcKey::left_ctrl, 0, ctrl),
      press(PcKey::keypad_multiply, 0, none, U"*")}},
    {"lock keys: each with the locks as they stood before it",
     {down(SDL_SCANCODE_CAPSLOCK, KMOD_CAPS), up(SDL_SCANCODE_CAPSLOCK, KMOD_CAPS),
      down(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_CAPS | KMOD_NUM),
      up(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_CAPS | KMOD_NUM),
      down(SDL_SCANCODE_SCROLLLOCK, KMOD_CAPS | KMOD_NUM)},
     {press(PcKey::caps_lock), release(PcKey::caps_lock, 0, caps), press(PcKey::num_lock, 0, caps),
      release(PcKey::num_lock, 0, caps), press(PcKey::scroll_lock, 0, caps)}},
    {"auto-repeat: each repeat with its text",
     {down(SDL_SCANCODE_A, 0, SDLK_a), typed("a"), again(SDL_SCANCODE_A, 0, SDLK_a), typed("a"),
      again(SDL_SCANCODE_A, 0, SDLK_a), typed("a"), up(SDL_SCANCODE_A, 0, SDLK_a)},
     {press(character, 'a', none, U"a"), repeat(character, 'a', none, U"a"),
      repeat(character, 'a', none, U"a"), release(character, 'a')}},
    {"keypad: digits with Num Lock, the cursor and editing keys without it or with Shift",
     {down(SDL_SCANCODE_KP_8, KMOD_NUM), typed("8"), up(SDL_SCANCODE_KP_8, KMOD_NUM),
      down(SDL_SCANCODE_KP_8), up(SDL_SCANCODE_KP_8), down(SDL_SCANCODE_KP_0),
      down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT | KMOD_NUM),
      down(SDL_SCANCODE_KP_8, KMOD_LSHIFT | KMOD_NUM)},
     {press(PcKey::keypad_8, 0, none, U"8"), release(PcKey::keypad_8), press(PcKey::up),
      release(PcKey::up), press(PcKey::ins), press(PcKey::left_shift), press(PcKey::up, 0, shift)}},
    {"a release while unfocused: SDL lets go of the keys, then the focus goes",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_X, KMOD_LCTRL, SDLK_x),
      up(SDL_SCANCODE_X, KMOD_LCTRL, SDLK_x), up(SDL_SCANCODE_LCTRL, 0), focus(Type::focus_lost)},
     {press(PcKey::left_ctrl), press(character, 'x', ctrl), release(character, 'x', ctrl),
      release(PcKey::left_ctrl, 0, ctrl)}},
    {"the focus goes with keys held: released newest first; SDL's late releases add nothing",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_X, KMOD_LCTRL, SDLK_x),
      focus(Type::focus_lost), up(SDL_SCANCODE_X, KMOD_LCTRL, SDLK_x), up(SDL_SCANCODE_LCTRL, 0),
      focus(Type::focus_gained), down(SDL_SCANCODE_X, 0, SDLK_x)},
     {press(PcKey::left_ctrl), press(character, 'x', ctrl), release(character, 'x', ctrl),
      release(PcKey::left_ctrl, 0, ctrl), press(character, 'x')}},
    {"text of no key down (an input method's) is a press of its own; order is kept",
     {typed("ü"), down(SDL_SCANCODE_A, 0, SDLK_a), down(SDL_SCANCODE_F1)},
     {press(character, U'ü', none, U"ü"), press(character, 'a'), press(PcKey::f1)}},
};

TEST(KeyPairing, RecordedSequences) {
    for (const Case& c : cases) {
        // A row may end on a key down with no text after it, as the last one does with F1, and its
        // press is still expected. The end of the list therefore counts as the queue running dry.
        EXPECT_EQ(pair_events(c.events), c.keys) << c.name;
    }
}

// The event loop hands over what one drain of SDL's queue held, then flushes.
TEST(KeyPairing, AKeyDownWaitsForItsTextUntilTheQueueRunsDry) {
    KeyPairing pairing;
    std::vector<PcKeyAction> out;
    // The press cannot be given out yet: sent now it would lack its text, and the text event would
    // then look like a second press, as an input method's text does.
    pair_event(pairing, down(SDL_SCANCODE_A, 0, SDLK_a), out);
    EXPECT_TRUE(out.empty()) << "its text may be next";
    pair_event(pairing, typed("a"), out);
    // The check comes only after the flush, so the test does not fix whether the text or the flush
    // lets the press out, just that one press carries the text.
    pair_flush(pairing, out);
    EXPECT_EQ(out, (std::vector<PcKeyAction>{press(character, 'a', none, U"a")}));
    // A flush must also forget what it gave out, or the same press would come again each time the
    // queue runs dry.
    pair_flush(pairing, out);
    EXPECT_EQ(out.size(), 1u) << "nothing twice";
}

// What the core gets from the window's keys, through the PC keyboard rules: the character
// from the layout's text, from the rules where no text comes, none for a dead key.
TEST(KeyPairing, WhatTheCoreGetsFromTheWindowsKeys) {
    struct Outcome {
        const char* name;
        std::vector<SdlKeyInput> events;
        std::vector<KeyOutput> outputs;
    };
    // The flags are in the order release, Ctrl, Alt. Leaving out the stroke means that the core
    // sees the key event but gets no character or key to read.
    const auto out = [](Key key, bool release, bool with_ctrl, bool with_alt,
                        std::optional<Keystroke> stroke = std::nullopt) {
        return KeyOutput{KeyEvent{key, release, with_ctrl, with_alt}, stroke};
    };
    // kax::typed is qualified because the helper typed above, which makes an SDL text event, hides
    // it here. It takes a character code: 0x99 is Ö in code page 437. Ctrl+C gives 3, the low five
    // bits of 'c' (0x63). Pause gives one output for its press, and its repeat and release give
    // none. Alt+x has character 0 although SDL sent the text "x", so the key is known by its name
    // alone.
    const std::vector<Outcome> outcomes = {
        {"Ö from the Swedish layout",
         {down(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, swedish_o_diaeresis), typed("Ö")},
         {out(Key::other, false, false, false, kax::typed(0x99))}},
        {"a dead key: an event, no keystroke",
         {down(SDL_SCANCODE_EQUALS, 0, 0xB4)},
         {out(Key::other, false, false, false)}},
        {"AltGr+2 types @",
         {down(SDL_SCANCODE_2, KMOD_MODE, SDLK_2), typed("@")},
         {out(Key::digit, false, false, false, kax::typed('@'))}},
        {"Alt+x names its key",
         {down(SDL_SCANCODE_X, KMOD_LALT, SDLK_x), typed("x")},
         {out(Key::letter, false, false, true, Keystroke{0, Key::letter, false, false, true})}},
        {"Ctrl+C is the character 3",
         {down(SDL_SCANCODE_C, KMOD_LCTRL, SDLK_c)},
         {out(Key::letter, false, true, false, Keystroke{3, Key::letter, false, true})}},
        {"Pause is Ctrl+Num Lock at its press",
         {down(SDL_SCANCODE_PAUSE), again(SDL_SCANCODE_PAUSE), up(SDL_SCANCODE_PAUSE)},
         {out(Key::num_lock, false, true, false)}},
        {"Ctrl+Pause is Break on Scroll Lock",
         {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_PAUSE, KMOD_LCTRL),
          up(SDL_SCANCODE_LCTRL, 0), up(SDL_SCANCODE_PAUSE, 0)},
         {out(Key::ctrl, false, false, false), out(Key::scroll_lock, false, true, false),
          out(Key::ctrl, true, true, false)}},
        {"keypad 8 without Num Lock is Up",
         {down(SDL_SCANCODE_KP_8)},
         {out(Key::up, false, false, false, Keystroke{0, Key::up})}},
        {"keypad 5 without Num Lock is a key of its own that types nothing",
         {down(SDL_SCANCODE_KP_5), up(SDL_SCANCODE_KP_5)},
         {out(Key::other, false, false, false), out(Key::other, true, false, false)}},
        {"Super, Menu and media keys are no PC keys: nothing at all",
         {down(SDL_SCANCODE_LGUI, KMOD_LGUI), up(SDL_SCANCODE_LGUI, 0),
          down(SDL_SCANCODE_APPLICATION), up(SDL_SCANCODE_APPLICATION),
          down(SDL_SCANCODE_AUDIOPLAY), again(SDL_SCANCODE_AUDIOPLAY), up(SDL_SCANCODE_AUDIOPLAY)},
         {}},
    };
    for (const Outcome& o : outcomes) {
        std::vector<KeyOutput> got;
        // pc_key_outputs adds to got, so the outputs of a whole row are gathered in order. It is
        // handed one action at a time and no keyboard state, so the modifiers it needs must come
        // in the action's held field.
        for (const PcKeyAction& a : pair_events(o.events)) pc_key_outputs(a, got);
        // The whole list is compared, so an output too many fails as well. The Super and media key
        // row relies on that, expecting an empty list.
        EXPECT_EQ(got, o.outputs) << o.name;
    }
}

TEST(KeyPairing, TheFieldsOfSdlEvents) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SEMICOLON;
    key.key.keysym.sym = swedish_o_diaeresis;
    key.key.keysym.mod = KMOD_LSHIFT;
    // SDL's repeat is a number, and any value but zero has to become true in the input.
    key.key.repeat = 1;
    EXPECT_EQ(
        sdl_key_input(key),
        (SdlKeyInput{
            Type::key_down, SDL_SCANCODE_SEMICOLON, swedish_o_diaeresis, true, KMOD_LSHIFT, {}}));
    // The same event is used again with only the type and repeat changed, and only the type is
    // checked.
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    EXPECT_EQ(sdl_key_input(key)->type, Type::key_up);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // SDL keeps the text in a fixed array inside the event, 32 bytes in SDL 2. Ö takes two bytes
    // in UTF-8 and the terminating zero a third.
    std::strcpy(text.text.text, "Ö");
    EXPECT_EQ(sdl_key_input(text), typed("Ö"));

    SDL_Event window{};
    // Focus changes have no event type of their own: they are kinds of window event, so both the
    // type and the inner event field must be looked at.
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(sdl_key_input(window), focus(Type::focus_lost));
    window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_EQ(sdl_key_input(window), focus(Type::focus_gained));
    // A window event that is not about focus gives no input at all, so the event loop can offer
    // every SDL event to sdl_key_input and pass on only what comes back filled.
    window.window.event = SDL_WINDOWEVENT_RESIZED;
    EXPECT_EQ(sdl_key_input(window), std::nullopt);

    // An event type that has nothing to do with keys gives the same empty answer.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_EQ(sdl_key_input(motion), std::nullopt);
}

}  // namespace
}  // namespace kax
