// Key events of the kitty keyboard protocol: every sequence, whole and split at every byte,
// and the same keystrokes as legacy input for the keys both can tell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/terminal/key_decoder.hpp"

namespace kax {

// Checks the decoder's kitty mode against a table of byte sequences and the presses and releases
// they must give. decode_parts feeds a new decoder and lets its wait run out; the tests use it on
// a sequence whole, cut in two and byte by byte, and on the table joined into one stream, where
// held modifiers carry over from key to key. The last test decodes the same keys as legacy and as
// kitty input and compares the keystrokes. PrintTo is defined with the legacy tests, so both must
// be linked into one program.
void PrintTo(const KeyOutput& k, std::ostream* os);  // with the legacy decoder's tests

namespace {

// The event's ctrl and alt are those held before this key, so the press of Ctrl itself is expected
// without ctrl. A stroke of nullopt is a key that types nothing, such as a modifier, a lock or
// Ctrl+1.
KeyOutput press(Key k, std::optional<Keystroke> stroke, bool ctrl = false, bool alt = false) {
    return KeyOutput{KeyEvent{k, false, ctrl, alt}, stroke};
}
// A release has no keystroke. Its ctrl and alt also show the state before the event: Ctrl's own
// release still expects ctrl, although its modifier parameter is already back to 1.
KeyOutput release(Key k, bool ctrl = false, bool alt = false) {
    return KeyOutput{KeyEvent{k, true, ctrl, alt}, std::nullopt};
}
// The event names the key that was struck and the stroke the kind of character it typed, and the
// two can differ: Shift+1 is Key::digit in the event, but its '!' is Key::other in the stroke.
KeyOutput typed_key(Key event_key, uint8_t c, Key stroke_key, bool shift = false) {
    return press(event_key, Keystroke{c, stroke_key, shift});
}
// The stroke's key is separate here as well: Ctrl+6 types character 30, with Key::digit in the
// event and Key::other in the stroke. Shift is left out of the stroke, even for Ctrl+Shift+A.
KeyOutput ctrl_char(Key event_key, uint8_t c, Key stroke_key = Key::letter) {
    return press(event_key, Keystroke{c, stroke_key, false, true}, true);
}
// Character 0, for strokes told by key and modifiers alone; Alt with a letter is one of them.
KeyOutput named(Key k, bool shift = false, bool ctrl = false, bool alt = false) {
    return press(k, Keystroke{0, k, shift, ctrl, alt}, ctrl, alt);
}

// An empty key list means that the sequence is consumed and gives nothing, as for a key the PC did
// not have.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyOutput> keys;
};

// The fields are key code, modifiers with an event type after a colon, and text. Modifiers are 1
// plus shift 1, alt 2, ctrl 4, super 8, caps lock 64 and num lock 128; types are 1 press, 2
// repeat, 3 release. So 57400;129;49 is a keypad key with num lock on that types '1', and
// 57358;65:3 is a release with caps lock on. An ordinary key without the ctrl bit ends a held
// Ctrl, so the late release of Ctrl then expects no ctrl; Pause without the bit still counts the
// held Ctrl and gives break.
const std::vector<Case> cases = {
    {"letter with text", "\x1b[97;;97u", {typed_key(Key::letter, 'a', Key::letter)}},
    {"letter without text", "\x1b[97u", {typed_key(Key::letter, 'a', Key::letter)}},
    {"shifted letter", "\x1b[97;2;65u", {typed_key(Key::letter, 'A', Key::letter, true)}},
    {"capital without text", "\x1b[97;2u", {typed_key(Key::letter, 'A', Key::letter, true)}},
    {"letter repeat is a press", "\x1b[97;1:2;97u", {typed_key(Key::letter, 'a', Key::letter)}},
    {"letter release", "\x1b[97;1:3u", {release(Key::letter)}},
    {"ctrl c is a character", "\x1b[99;5u", {ctrl_char(Key::letter, 3)}},
    {"ctrl shift a", "\x1b[97;6u", {ctrl_char(Key::letter, 1)}},
    {"alt letter", "\x1b[120;3u", {named(Key::letter, false, false, true)}},
    {"digit", "\x1b[53;;53u", {typed_key(Key::digit, '5', Key::digit)}},
    {"shifted digit", "\x1b[49;2;33u", {typed_key(Key::digit, '!', Key::other)}},
    {"ctrl 2", "\x1b[50;5u", {named(Key::digit, false, true)}},
    {"ctrl 6", "\x1b[54;5u", {ctrl_char(Key::digit, 30, Key::other)}},
    {"ctrl backslash", "\x1b[92;5u", {ctrl_char(Key::other, 28, Key::other)}},
    {"ctrl 1 types nothing", "\x1b[49;5u", {press(Key::digit, std::nullopt, true)}},
    {"space", "\x1b[32;;32u", {typed_key(Key::space, ' ', Key::space)}},
    {"capital A diaeresis", "\x1b[228;2;196u", {typed_key(Key::other, 0x8E, Key::other)}},
    {"a diaeresis without text", "\x1b[228u", {typed_key(Key::other, 0x84, Key::other)}},
    {"no code page form", "\x1b[8364;;8364u", {press(Key::other, std::nullopt)}},
    {"two characters of one key",
     "\x1b[97;;97:229u",
     {typed_key(Key::letter, 'a', Key::letter), typed_key(Key::other, 0x86, Key::other)}},
    {"enter", "\x1b[13u", {typed_key(Key::enter, 13, Key::enter)}},
    {"ctrl enter", "\x1b[13;5u", {press(Key::enter, Keystroke{10, Key::enter, false, true}, true)}},
    {"enter release", "\x1b[13;1:3u", {release(Key::enter)}},
    {"keypad enter", "\x1b[57414u", {typed_key(Key::enter, 13, Key::enter)}},
    {"tab", "\x1b[9u", {typed_key(Key::tab, 9, Key::tab)}},
    {"shift tab", "\x1b[9;2u", {named(Key::tab, true)}},
    {"backspace", "\x1b[127u", {typed_key(Key::backspace, 8, Key::backspace)}},
    {"escape", "\x1b[27u", {typed_key(Key::escape, 27, Key::escape)}},
    {"alt escape", "\x1b[27;3u", {named(Key::escape, false, false, true)}},
    {"up", "\x1b[A", {named(Key::up)}},
    {"up repeat", "\x1b[1;1:2A", {named(Key::up)}},
    {"up release", "\x1b[1;1:3A", {release(Key::up)}},
    {"ctrl left", "\x1b[1;5D", {named(Key::left, false, true)}},
    {"ctrl left release", "\x1b[1;5:3D", {release(Key::left, true)}},
    {"end release", "\x1b[1;1:3F", {release(Key::end)}},
    {"del", "\x1b[3~", {named(Key::del)}},
    {"ctrl del", "\x1b[3;5~", {named(Key::del, false, true)}},
    {"ins release", "\x1b[2;1:3~", {release(Key::ins)}},
    {"f1", "\x1b[P", {named(Key::f1)}},
    {"shift f1", "\x1b[1;2P", {named(Key::f1, true)}},
    {"f3", "\x1b[13~", {named(Key::f3)}},
    {"alt f10", "\x1b[21;3~", {named(Key::f10, false, false, true)}},
    {"left shift alone",
     "\x1b[57441;2u\x1b[57441;1:3u",
     {press(Key::left_shift, std::nullopt), release(Key::left_shift)}},
    {"right shift alone",
     "\x1b[57447;2u\x1b[57447;1:3u",
     {press(Key::right_shift, std::nullopt), release(Key::right_shift)}},
    {"ctrl alone: held after its press",
     "\x1b[57442;5u\x1b[57442;5:2u\x1b[57442;1:3u",
     {press(Key::ctrl, std::nullopt), press(Key::ctrl, std::nullopt, true),
      release(Key::ctrl, true)}},
    {"alt alone",
     "\x1b[57443;3u\x1b[57443;1:3u",
     {press(Key::alt, std::nullopt), release(Key::alt, false, true)}},
    // Alt+Tab away: the press was held, and goes with the focus (mode 1004), release and all.
    {"alt alone, then the focus goes", "\x1b[57443;3u\x1b[O\x1b[57443;1:3u", {}},
    {"shift, the focus out and in, shift again",
     "\x1b[57441;2u\x1b[O\x1b[I\x1b[57441;2u\x1b[57441;1:3u",
     {press(Key::left_shift, std::nullopt), release(Key::left_shift)}},
    {"right ctrl holds ctrl",
     "\x1b[57448;5u\x1b[99;5u\x1b[57448;1:3u",
     {press(Key::other, std::nullopt), ctrl_char(Key::letter, 3), release(Key::other, true)}},
    {"right alt",
     "\x1b[57449;3u\x1b[57449;1:3u",
     {press(Key::other, std::nullopt), release(Key::other, false, true)}},
    {"a lost release is put right by the next key",
     "\x1b[57442;5u\x1b[97u\x1b[57442;1:3u",
     {press(Key::ctrl, std::nullopt), typed_key(Key::letter, 'a', Key::letter),
      release(Key::ctrl)}},
    {"caps lock",
     "\x1b[57358u\x1b[57358;65:3u",
     {press(Key::caps_lock, std::nullopt), release(Key::caps_lock)}},
    {"num lock", "\x1b[57360u", {press(Key::num_lock, std::nullopt)}},
    {"ctrl scroll lock",
     "\x1b[57442;5u\x1b[57359;5u\x1b[57442;1:3u",
     {press(Key::ctrl, std::nullopt), press(Key::scroll_lock, std::nullopt, true),
      release(Key::ctrl, true)}},
    {"pause is ctrl num lock",
     "\x1b[57362u\x1b[57362;1:2u\x1b[57362;1:3u",
     {press(Key::num_lock, std::nullopt, true)}},
    {"ctrl pause is break", "\x1b[57362;5u", {press(Key::scroll_lock, std::nullopt, true)}},
    {"break with ctrl held but not in the bits",
     "\x1b[57442;5u\x1b[57362u\x1b[57442;1:3u",
     {press(Key::ctrl, std::nullopt), press(Key::scroll_lock, std::nullopt, true),
      release(Key::ctrl, true)}},
    {"print screen alone", "\x1b[57361u", {press(Key::prtsc, std::nullopt)}},
    {"ctrl print screen", "\x1b[57361;5u", {named(Key::prtsc, false, true)}},
    {"keypad star", "\x1b[57411;;42u", {typed_key(Key::prtsc, '*', Key::other)}},
    {"ctrl keypad star", "\x1b[57411;5u", {named(Key::prtsc, false, true)}},
    {"keypad digit", "\x1b[57400;129;49u", {typed_key(Key::other, '1', Key::digit)}},
    {"keypad end without num lock", "\x1b[57424u", {named(Key::end)}},
    {"keypad middle without num lock", "\x1b[E", {press(Key::other, std::nullopt)}},
    {"super, no PC key: nothing", "\x1b[57444;9u", {}},
    {"f13, no PC key: nothing", "\x1b[57376u", {}},
    {"flags and attribute replies dropped",
     "\x1b[?27u\x1b[?62;22cx",
     {typed_key(Key::letter, 'x', Key::letter)}},
    {"unknown event type dropped", "\x1b[97;1:4u", {}},
    {"code 0 dropped", "\x1b[0u", {}},
    {"huge numbers saturate", "\x1b[99999999999;1:1u", {press(Key::other, std::nullopt)}},
    {"legacy bytes from before the push",
     "x\x1bOA\x1b[Z",
     {typed_key(Key::letter, 'x', Key::letter), named(Key::up), named(Key::tab, true)}},
};

// The length comes from the view, so the NUL byte that stands for Ctrl+2 in legacy input reaches
// the decoder.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Only the legacy half of the comparison test passes false. Each call has its own decoder, so no
// modifier stays held from one case to the next.
std::vector<KeyOutput> decode_parts(const std::vector<std::string_view>& parts, bool kitty = true) {
    KeyDecoder decoder;
    // Set before any byte is read, because the mode changes meanings: ESC [P is F1 here and Del in
    // the legacy tests.
    decoder.kitty = kitty;
    std::vector<KeyOutput> out;
    for (const std::string_view part : parts) decode_bytes(decoder, bytes_of(part), out);
    // The parts above arrive with no pause between them; the time runs out once, after the last.
    decode_timeout(decoder, out);
    EXPECT_FALSE(decoder_waiting(decoder));
    return out;
}

// Cuts also fall inside numbers and between the events of one case, so both the parameters read so
// far and the held modifiers must outlive a read.
TEST(KittyKeys, EverySequenceWholeAndSplitAtEveryByte) {
    for (const Case& c : cases) {
        EXPECT_EQ(decode_parts({c.bytes}), c.keys) << c.name;
        // The pieces are views into the table's string, so they stay valid while they are decoded.
        const std::string_view s = c.bytes;
        // From 1, so that both parts hold at least one byte.
        for (std::size_t at = 1; at < s.size(); ++at) {
            EXPECT_EQ(decode_parts({s.substr(0, at), s.substr(at)}), c.keys)
                << c.name << ", split at " << at;
        }
        std::vector<std::string_view> singles;
        for (std::size_t i = 0; i < s.size(); ++i) singles.push_back(s.substr(i, 1));
        EXPECT_EQ(decode_parts(singles), c.keys) << c.name << ", byte by byte";
    }
}

// Between the cases a plain key's release: its bits show no modifier held, as in a real
// stream, where the cases with modifier bits would have had the modifier's own events.
TEST(KittyKeys, AllCasesInOneStreamKeepTheirOrder) {
    // No case has to be left out, as in the legacy stream: Esc has a sequence of its own here, and
    // none of the cases ends in a bare ESC.
    std::string all;
    std::vector<KeyOutput> expected;
    for (const Case& c : cases) {
        all += c.bytes;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        // Code 122 is z, modifiers 1 means none held, and 3 is a release. The key expected for it
        // has ctrl and alt clear, so each one also checks that the case before it left no modifier
        // behind.
        all += "\x1b[122;1:3u";
        expected.push_back(release(Key::letter));
    }
    const std::vector<KeyOutput> got = decode_parts({all});
    // Stops the test when the counts differ, so that the loop below cannot index past the end of
    // expected.
    ASSERT_EQ(got.size(), expected.size());
    // Key by key, so that a failure names its place in the stream and does not print both lists
    // whole.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "key " << i;
}

// The keystrokes the queue gets are the same as from legacy input of the same keys.
TEST(KittyKeys, KeystrokesAsLegacyInputGivesThem) {
    // Each side must be one press and nothing more; a release added to the kitty bytes would break
    // the count checked below.
    struct Pair {
        const char* name;
        std::string legacy;
        std::string kitty;
    };
    // Where both sides have the same bytes, as for Up, the two modes must still agree on them.
    // Elsewhere the forms differ: F4 is ESC O S in legacy input and ESC [S here, and Ctrl+2 is a
    // NUL byte against code 50 with modifiers 5.
    const std::vector<Pair> pairs = {
        {"a", "a", "\x1b[97;;97u"},
        {"A", "A", "\x1b[97;2;65u"},
        {"comma", ",", "\x1b[44;;44u"},
        {"7", "7", "\x1b[55;;55u"},
        {"exclamation", "!", "\x1b[49;2;33u"},
        {"space", " ", "\x1b[32;;32u"},
        {"A diaeresis", "\xc3\x84", "\x1b[228;2;196u"},
        {"a ring", "\xc3\xa5", "\x1b[229;;229u"},
        {"euro", "\xe2\x82\xac", "\x1b[8364;;8364u"},
        {"enter", "\r", "\x1b[13u"},
        {"tab", "\t", "\x1b[9u"},
        {"shift tab", "\x1b[Z", "\x1b[9;2u"},
        {"backspace", "\x7f", "\x1b[127u"},
        {"ctrl c", "\x03", "\x1b[99;5u"},
        {"ctrl z", "\x1a", "\x1b[122;5u"},
        {"ctrl 2", std::string(1, '\0'), "\x1b[50;5u"},
        {"ctrl backslash", "\x1c", "\x1b[92;5u"},
        {"alt x", "\x1bx", "\x1b[120;3u"},
        {"alt enter", "\x1b\r", "\x1b[13;3u"},
        {"up", "\x1b[A", "\x1b[A"},
        {"ctrl right", "\x1b[1;5C", "\x1b[1;5C"},
        {"shift home", "\x1b[1;2H", "\x1b[1;2H"},
        {"page down", "\x1b[6~", "\x1b[6~"},
        {"ins", "\x1b[2~", "\x1b[2~"},
        {"f4", "\x1bOS", "\x1b[S"},
        {"f12", "\x1b[24~", "\x1b[24~"},
        {"ctrl f5", "\x1b[15;5~", "\x1b[15;5~"},
    };
    for (const Pair& p : pairs) {
        const std::vector<KeyOutput> legacy = decode_parts({p.legacy}, false);
        const std::vector<KeyOutput> kitty = decode_parts({p.kitty});
        // The first elements are read below, so an empty result has to end the test here.
        ASSERT_EQ(legacy.size(), 1u) << p.name;
        ASSERT_EQ(kitty.size(), 1u) << p.name;
        // Two missing keystrokes count as equal, which is what the euro sign relies on: it is a
        // key in both modes but types nothing in code page 437.
        EXPECT_EQ(kitty[0].stroke, legacy[0].stroke) << p.name;
        // The event's key is not compared, because it may differ: for '!' the kitty bytes name the
        // digit key, while the legacy byte tells only the character.
        EXPECT_EQ(kitty[0].event.ctrl, legacy[0].event.ctrl) << p.name;
        EXPECT_EQ(kitty[0].event.alt, legacy[0].event.alt) << p.name;
    }
}

}  // namespace
}  // namespace kax
