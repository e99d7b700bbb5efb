// SDL key events paired with their text: recorded sequences as SDL 2.26 sends them on X11
// with a Swedish layout, and the PC key actions they make.
#include "platform/window/key_pairing.hpp"

#include <SDL_events.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace kax {

// Googletest finds this by argument-dependent lookup, so it has to stay in kax itself: inside the
// unnamed namespace below, the lookup would miss it.
void PrintTo(const PairedKey& k, std::ostream* os) {
    // Indexed by the value of KeyAction, so the words must keep the enumerators' order, and a new
    // action needs its word here or the index runs past the end.
    const char* actions[] = {"press", "repeat", "release"};
    const HeldModifiers& m = k.modifiers;
    *os << actions[static_cast<int>(k.action)] << " key " << static_cast<int>(k.key) << " scancode "
        << k.scancode << " keycode " << k.keycode << " held{" << (m.left_shift ? " lshift" : "")
        << (m.right_shift ? " rshift" : "") << (m.left_ctrl ? " lctrl" : "")
        << (m.right_ctrl ? " rctrl" : "") << (m.left_alt ? " lalt" : "")
        << (m.right_alt ? " ralt" : "") << (m.caps_lock ? " caps" : "")
        << (m.num_lock ? " num" : "") << " } text \"" << k.text << "\"";
}

namespace {

using Type = SdlKeyInput::Type;

// `modifiers` are SDL's KMOD bits as they stand once the event has happened: Left Shift going down
// already carries KMOD_LSHIFT, and its release carries 0.
SdlKeyInput down(int scancode, uint16_t modifiers = 0, int keycode = 0) {
    return {Type::key_down, scancode, keycode, false, modifiers, {}};
}
// SDL has no separate event type for a repeat: it is another key down with the repeat flag set.
SdlKeyInput again(int scancode, uint16_t modifiers = 0) {
    return {Type::key_down, scancode, 0, true, modifiers, {}};
}
SdlKeyInput up(int scancode, uint16_t modifiers = 0, int keycode = 0) {
    return {Type::key_up, scancode, keycode, false, modifiers, {}};
}
// Text comes with no scancode and no modifiers, so only its place in the sequence can tell which
// key it belongs to.
SdlKeyInput typed(const char* utf8) {
    return {Type::text, 0, 0, false, 0, utf8};
}
SdlKeyInput focus(Type lost_or_gained) {
    return {lost_or_gained, 0, 0, false, 0, {}};
}

// `held` is what was down before this key, unlike the bits given to down(): Left Shift alone is
// expected with nothing held, though its event carries KMOD_LSHIFT. Empty text stands for a key
// that typed nothing or whose text was dropped.
PairedKey press(Key key, int scancode, HeldModifiers held = {}, std::string text = {},
                int keycode = 0) {
    return {key, scancode, keycode, KeyAction::press, held, std::move(text)};
}
PairedKey repeat(Key key, int scancode, HeldModifiers held = {}, std::string text = {}) {
    return {key, scancode, 0, KeyAction::repeat, held, std::move(text)};
}
// A modifier's own release still counts that modifier as held, so Left Shift going up is expected
// with `shift`, although SDL's event then carries 0.
PairedKey release(Key key, int scancode, HeldModifiers held = {}, int keycode = 0) {
    return {key, scancode, keycode, KeyAction::release, held, {}};
}

constexpr HeldModifiers none{};
constexpr HeldModifiers shift{.left_shift = true};
// Also expected for plain Pause, where no Ctrl event is sent at all: the press itself has to carry
// the Ctrl of Ctrl+Num Lock.
constexpr HeldModifiers ctrl{.left_ctrl = true};
constexpr HeldModifiers right_ctrl{.right_ctrl = true};
constexpr HeldModifiers alt{.left_alt = true};
// The AltGr events carry KMOD_MODE, not KMOD_RALT, so the pairing has to take that bit for the
// right Alt.
constexpr HeldModifiers alt_gr{.right_alt = true};
// For locks the flag means the lock is on, not that its key is down, so it stays set after Caps
// Lock is released and through the keys that follow.
constexpr HeldModifiers caps{.caps_lock = true};
constexpr HeldModifiers caps_num{.caps_lock = true, .num_lock = true};
constexpr HeldModifiers num{.num_lock = true};

constexpr int swedish_o_diaeresis = 0xF6;  // SDLK_ for ö: its code point

// One recorded sequence and the key actions it must make, in order. `keys` can be shorter than
// `events`, as text joins the press before it and some events make nothing, such as the repeat and
// release of Pause.
struct Case {
    const char* name;
    std::vector<SdlKeyInput> events;
    std::vector<PairedKey> keys;
};

// Some cases end on a key down with no text after it, such as the Scroll Lock one, and still
// expect its press, so pair_events has to let go of a waiting key at the end. For Ö, five events
// make four actions: Shift is pressed with nothing held, the semicolon key takes "Ö" with Shift
// held, and both releases still have Shift held.
const std::vector<Case> cases = {
    {"Swedish ö",
     {down(SDL_SCANCODE_SEMICOLON, 0, swedish_o_diaeresis), typed("ö"),
      up(SDL_SCANCODE_SEMICOLON, 0, swedish_o_diaeresis)},
     {press(Key::other, SDL_SCANCODE_SEMICOLON, none, "ö", swedish_o_diaeresis),
      release(Key::other, SDL_SCANCODE_SEMICOLON, none, swedish_o_diaeresis)}},
    {"Swedish Ö: Shift held before it",
     {down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), down(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT), typed("Ö"),
      up(SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT), up(SDL_SCANCODE_LSHIFT, 0)},
     {press(Key::left_shift, SDL_SCANCODE_LSHIFT),
      press(Key::other, SDL_SCANCODE_SEMICOLON, shift, "Ö"),
      release(Key::other, SDL_SCANCODE_SEMICOLON, shift),
      release(Key::left_shift, SDL_SCANCODE_LSHIFT, shift)}},
    {"a dead key types nothing; its accent comes with the next key",
     {down(SDL_SCANCODE_EQUALS), up(SDL_SCANCODE_EQUALS), down(SDL_SCANCODE_E), typed("é"),
      up(SDL_SCANCODE_E)},
     {press(Key::other, SDL_SCANCODE_EQUALS), release(Key::other, SDL_SCANCODE_EQUALS),
      press(Key::letter, SDL_SCANCODE_E, none, "é"), release(Key::letter, SDL_SCANCODE_E)}},
    {"Alt+letter: the plain letter SDL types is dropped",
     {down(SDL_SCANCODE_LALT, KMOD_LALT), down(SDL_SCANCODE_X, KMOD_LALT), typed("x"),
      up(SDL_SCANCODE_X, KMOD_LALT), up(SDL_SCANCODE_LALT, 0)},
     {press(Key::alt, SDL_SCANCODE_LALT), press(Key::letter, SDL_SCANCODE_X, alt),
      release(Key::letter, SDL_SCANCODE_X, alt), release(Key::alt, SDL_SCANCODE_LALT, alt)}},
    {"AltGr types what the layout puts there",
     {down(SDL_SCANCODE_RALT, KMOD_MODE), down(SDL_SCANCODE_2, KMOD_MODE), typed("@"),
      up(SDL_SCANCODE_2, KMOD_MODE), up(SDL_SCANCODE_RALT, 0)},
     {press(Key::other, SDL_SCANCODE_RALT), press(Key::digit, SDL_SCANCODE_2, alt_gr, "@"),
      release(Key::digit, SDL_SCANCODE_2, alt_gr), release(Key::other, SDL_SCANCODE_RALT, alt_gr)}},
    {"Ctrl+letter: no text",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_C, KMOD_LCTRL),
      up(SDL_SCANCODE_C, KMOD_LCTRL), up(SDL_SCANCODE_LCTRL, 0)},
     {press(Key::ctrl, SDL_SCANCODE_LCTRL), press(Key::letter, SDL_SCANCODE_C, ctrl),
      release(Key::letter, SDL_SCANCODE_C, ctrl), release(Key::ctrl, SDL_SCANCODE_LCTRL, ctrl)}},
    {"right Ctrl+digit: the digit SDL types is dropped",
     {down(SDL_SCANCODE_RCTRL, KMOD_RCTRL), down(SDL_SCANCODE_1, KMOD_RCTRL), typed("1")},
     {press(Key::other, SDL_SCANCODE_RCTRL), press(Key::digit, SDL_SCANCODE_1, right_ctrl)}},
    {"Shift alone, left and right",
     {down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), up(SDL_SCANCODE_LSHIFT, 0),
      down(SDL_SCANCODE_RSHIFT, KMOD_RSHIFT), up(SDL_SCANCODE_RSHIFT, 0)},
     {press(Key::left_shift, SDL_SCANCODE_LSHIFT),
      release(Key::left_shift, SDL_SCANCODE_LSHIFT, shift),
      press(Key::right_shift, SDL_SCANCODE_RSHIFT),
      release(Key::right_shift, SDL_SCANCODE_RSHIFT, HeldModifiers{.right_shift = true})}},
    {"Pause is Ctrl+Num Lock, all at its press",
     {down(SDL_SCANCODE_PAUSE), again(SDL_SCANCODE_PAUSE), up(SDL_SCANCODE_PAUSE)},
     {press(Key::num_lock, SDL_SCANCODE_PAUSE, ctrl)}},
    {"Ctrl+Pause is Break on Scroll Lock (as xdotool sends it: Ctrl let go first)",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_PAUSE, KMOD_LCTRL),
      up(SDL_SCANCODE_LCTRL, 0), up(SDL_SCANCODE_PAUSE, 0)},
     {press(Key::ctrl, SDL_SCANCODE_LCTRL), press(Key::scroll_lock, SDL_SCANCODE_PAUSE, ctrl),
      release(Key::ctrl, SDL_SCANCODE_LCTRL, ctrl)}},
    {"Ctrl+PrtSc, and keypad * on the same PC key",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL),
      up(SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL), up(SDL_SCANCODE_LCTRL, 0),
      down(SDL_SCANCODE_KP_MULTIPLY), typed("*")},
     {press(Key::ctrl, SDL_SCANCODE_LCTRL), press(Key::prtsc, SDL_SCANCODE_PRINTSCREEN, ctrl),
      release(Key::prtsc, SDL_SCANCODE_PRINTSCREEN, ctrl),
      release(Key::ctrl, SDL_SCANCODE_LCTRL, ctrl),
      press(Key::prtsc, SDL_SCANCODE_KP_MULTIPLY, none, "*")}},
    {"lock keys: each with the locks as they stood before it",
     {down(SDL_SCANCODE_CAPSLOCK, KMOD_CAPS), up(SDL_SCANCODE_CAPSLOCK, KMOD_CAPS),
      down(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_CAPS | KMOD_NUM),
      up(SDL_SCANCODE_NUMLOCKCLEAR, KMOD_CAPS | KMOD_NUM),
      down(SDL_SCANCODE_SCROLLLOCK, KMOD_CAPS | KMOD_NUM)},
     {press(Key::caps_lock, SDL_SCANCODE_CAPSLOCK),
      release(Key::caps_lock, SDL_SCANCODE_CAPSLOCK, caps),
      press(Key::num_lock, SDL_SCANCODE_NUMLOCKCLEAR, caps),
      release(Key::num_lock, SDL_SCANCODE_NUMLOCKCLEAR, caps_num),
      press(Key::scroll_lock, SDL_SCANCODE_SCROLLLOCK, caps_num)}},
    {"auto-repeat: each repeat with its text",
     {down(SDL_SCANCODE_A), typed("a"), again(SDL_SCANCODE_A), typed("a"), again(SDL_SCANCODE_A),
      typed("a"), up(SDL_SCANCODE_A)},
     {press(Key::letter, SDL_SCANCODE_A, none, "a"), repeat(Key::letter, SDL_SCANCODE_A, none, "a"),
      repeat(Key::letter, SDL_SCANCODE_A, none, "a"), release(Key::letter, SDL_SCANCODE_A)}},
    {"keypad: digits with Num Lock, the cursor and editing keys without",
     {down(SDL_SCANCODE_KP_8, KMOD_NUM), typed("8"), up(SDL_SCANCODE_KP_8, KMOD_NUM),
      down(SDL_SCANCODE_KP_8), up(SDL_SCANCODE_KP_8), down(SDL_SCANCODE_KP_0)},
     {press(Key::other, SDL_SCANCODE_KP_8, num, "8"), release(Key::other, SDL_SCANCODE_KP_8, num),
      press(Key::up, SDL_SCANCODE_KP_8), release(Key::up, SDL_SCANCODE_KP_8),
      press(Key::ins, SDL_SCANCODE_KP_0)}},
    {"a release while unfocused: SDL lets go of the keys, then the focus goes",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_X, KMOD_LCTRL),
      up(SDL_SCANCODE_X, KMOD_LCTRL), up(SDL_SCANCODE_LCTRL, 0), focus(Type::focus_lost)},
     {press(Key::ctrl, SDL_SCANCODE_LCTRL), press(Key::letter, SDL_SCANCODE_X, ctrl),
      release(Key::letter, SDL_SCANCODE_X, ctrl), release(Key::ctrl, SDL_SCANCODE_LCTRL, ctrl)}},
    {"the focus goes with keys held: released newest first; SDL's late releases add nothing",
     {down(SDL_SCANCODE_LCTRL, KMOD_LCTRL), down(SDL_SCANCODE_X, KMOD_LCTRL),
      focus(Type::focus_lost), up(SDL_SCANCODE_X, KMOD_LCTRL), up(SDL_SCANCODE_LCTRL, 0),
      focus(Type::focus_gained), down(SDL_SCANCODE_X)},
     {press(Key::ctrl, SDL_SCANCODE_LCTRL), press(Key::letter, SDL_SCANCODE_X, ctrl),
      release(Key::letter, SDL_SCANCODE_X, ctrl), release(Key::ctrl, SDL_SCANCODE_LCTRL, ctrl),
      press(Key::letter, SDL_SCANCODE_X)}},
    {"text of no key down (an input method's) is a press of its own; order is kept",
     {typed("ü"), down(SDL_SCANCODE_A), down(SDL_SCANCODE_F1)},
     {press(Key::other, 0, none, "ü"), press(Key::letter, SDL_SCANCODE_A),
      press(Key::f1, SDL_SCANCODE_F1)}},
};

TEST(KeyPairing, RecordedSequences) {
    // The vectors are compared whole, so an action that is missing, extra or out of order fails as
    // surely as a wrong field. EXPECT rather than ASSERT lets the later cases run after a failure.
    for (const Case& c : cases) {
        EXPECT_EQ(pair_events(c.events), c.keys) << c.name;
    }
}

// The event loop hands over what one drain of SDL's queue held, then flushes.
TEST(KeyPairing, AKeyDownWaitsForItsTextUntilTheQueueRunsDry) {
    KeyPairing pairing;
    // Both calls append to this and it is not cleared between the steps, so its size counts the
    // actions made so far.
    std::vector<PairedKey> out;
    // Sent at once, the press would go out with empty text, and the "a" that follows would have no
    // waiting key to join.
    pair_event(pairing, down(SDL_SCANCODE_A), out);
    EXPECT_TRUE(out.empty()) << "its text may be next";
    pair_event(pairing, typed("a"), out);
    // What `out` holds between the text and this flush is not checked, so the pairing may send the
    // finished press at either point.
    pair_flush(pairing, out);
    EXPECT_EQ(out, (std::vector<PairedKey>{press(Key::letter, SDL_SCANCODE_A, none, "a")}));
    // No key is waiting now, so a second flush has to leave the one press alone.
    pair_flush(pairing, out);
    EXPECT_EQ(out.size(), 1u) << "nothing twice";
}

TEST(KeyPairing, TheFieldsOfSdlEvents) {
    // SDL_Event is a union, so `type` decides which member may be read; each event here starts
    // zeroed and fills the member its type names.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SEMICOLON;
    key.key.keysym.sym = swedish_o_diaeresis;
    key.key.keysym.mod = KMOD_LSHIFT;
    key.key.repeat = 1;
    EXPECT_EQ(
        sdl_key_input(key),
        (SdlKeyInput{
            Type::key_down, SDL_SCANCODE_SEMICOLON, swedish_o_diaeresis, true, KMOD_LSHIFT, {}}));
    // The same event turned into a release: its keysym is left from above, so only the type is
    // compared.
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    EXPECT_EQ(sdl_key_input(key)->type, Type::key_up);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "Ö");
    EXPECT_EQ(sdl_key_input(text), typed("Ö"));

    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    // Focus changes share the type SDL_WINDOWEVENT with other window events, so the conversion has
    // to look at this second field too.
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(sdl_key_input(window), focus(Type::focus_lost));
    window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_EQ(sdl_key_input(window), focus(Type::focus_gained));
    // A window event that is no focus change gives nullopt, the same answer as an event that has
    // nothing to do with keys.
    window.window.event = SDL_WINDOWEVENT_RESIZED;
    EXPECT_EQ(sdl_key_input(window), std::nullopt);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_EQ(sdl_key_input(motion), std::nullopt);
}

}  // namespace
}  // namespace kax
