// The legacy input decoder: every sequence, whole and split at every byte boundary.
#include "backends/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kax {

// Readable failures: the key, its modifiers and its keystroke.
void PrintTo(const KeyOutput& k, std::ostream* os) {
    *os << "{key " << int(k.event.key) << (k.event.ctrl ? " ctrl" : "")
        << (k.event.alt ? " alt" : "");
    // A key with no keystroke prints as the key alone, so a missing stroke can be told from one
    // whose character is 0, which prints "stroke 0/" and the key.
    if (k.stroke) {
        *os << ", stroke " << int(k.stroke->character) << "/" << int(k.stroke->key)
            << (k.stroke->shift ? " shift" : "") << (k.stroke->ctrl ? " ctrl" : "")
            << (k.stroke->alt ? " alt" : "");
    }
    *os << "}";
}

namespace {

// The event's second field stays false for all expected keys. The stroke is passed apart from the
// event because a key may have none: the euro sign's bytes are expected as Key::other with
// std::nullopt.
KeyOutput key(Key k, std::optional<Keystroke> stroke, bool ctrl = false, bool alt = false) {
    return KeyOutput{KeyEvent{k, false, ctrl, alt}, stroke};
}
// Shift goes into the stroke and not into the event, so 'A' differs from 'a' in the character and
// the stroke's shift flag, while both events are equal.
KeyOutput character(Key k, uint8_t c, bool shift = false) {
    return key(k, Keystroke{c, k, shift});
}
// Ctrl is set in the event and in the stroke, and the character is the control code itself: Ctrl+C
// is 3 with Key::letter, not 'c'.
KeyOutput ctrl_char(uint8_t c) {
    return key(Key::letter, Keystroke{c, Key::letter, false, true}, true);
}
// The stroke's character is 0, so the key and its modifiers alone tell what was pressed. Ctrl and
// Alt are repeated in the event; Shift is in the stroke only. Alt with a letter is built this way
// too, so Alt+x expects no 'x'.
KeyOutput named(Key k, bool shift = false, bool ctrl = false, bool alt = false) {
    return key(k, Keystroke{0, k, shift, ctrl, alt}, ctrl, alt);
}

struct Case {
    const char* name;
    // A std::string and not a pointer, since the Ctrl+2 case is a single NUL byte, which a plain
    // literal would turn into no bytes at all. It must not be empty: the one-stream test looks at
    // its last byte.
    std::string bytes;
    // What must come out, in order. An empty list means that the bytes are swallowed and yield no
    // key, as for the focus report.
    std::vector<KeyOutput> keys;
};

// Two tests share this table, and one joins its entries into a single stream, so an entry must
// decode the same with another right behind it unless it ends in ESC. In the CSI forms with a
// modifier parameter, that number less one is a set of bits, 1 for Shift, 2 for Alt and 4 for
// Ctrl: 5 gives Ctrl, and 7 gives 6, Alt with Ctrl.
const std::vector<Case> cases = {
    {"letter", "a", {character(Key::letter, 'a')}},
    {"capital letter", "A", {character(Key::letter, 'A', true)}},
    {"digit", "5", {character(Key::digit, '5')}},
    {"space", " ", {character(Key::space, ' ')}},
    {"punctuation", ",", {character(Key::other, ',')}},
    {"enter", "\r", {character(Key::enter, 13)}},
    {"tab", "\t", {character(Key::tab, 9)}},
    {"backspace as DEL", "\x7f", {character(Key::backspace, 8)}},
    {"backspace as BS", "\x08", {character(Key::backspace, 8)}},
    {"ctrl c", "\x03", {ctrl_char(3)}},
    {"ctrl j", "\n", {ctrl_char(10)}},
    {"ctrl z", "\x1a", {ctrl_char(26)}},
    {"ctrl 2", std::string(1, '\0'), {named(Key::digit, false, true)}},
    {"escape alone", "\x1b", {character(Key::escape, 27)}},
    {"up", "\x1b[A", {named(Key::up)}},
    {"down ss3", "\x1bOB", {named(Key::down)}},
    {"right", "\x1b[C", {named(Key::right)}},
    {"left ss3", "\x1bOD", {named(Key::left)}},
    {"ctrl left", "\x1b[1;5D", {named(Key::left, false, true)}},
    {"shift up", "\x1b[1;2A", {named(Key::up, true)}},
    {"alt ctrl right", "\x1b[1;7C", {named(Key::right, false, true, true)}},
    {"home", "\x1b[H", {named(Key::home)}},
    {"end ss3", "\x1bOF", {named(Key::end)}},
    {"home tilde", "\x1b[1~", {named(Key::home)}},
    {"end tilde", "\x1b[4~", {named(Key::end)}},
    {"home 7", "\x1b[7~", {named(Key::home)}},
    {"end 8", "\x1b[8~", {named(Key::end)}},
    {"ins", "\x1b[2~", {named(Key::ins)}},
    {"del", "\x1b[3~", {named(Key::del)}},
    {"ctrl del", "\x1b[3;5~", {named(Key::del, false, true)}},
    {"page up", "\x1b[5~", {named(Key::page_up)}},
    {"page down", "\x1b[6~", {named(Key::page_down)}},
    {"f1", "\x1bOP", {named(Key::f1)}},
    {"f4", "\x1bOS", {named(Key::f4)}},
    {"f1 tilde", "\x1b[11~", {named(Key::f1)}},
    {"shift f1", "\x1b[1;2P", {named(Key::f1, true)}},
    {"f5", "\x1b[15~", {named(Key::f5)}},
    {"f6", "\x1b[17~", {named(Key::f6)}},
    {"f10", "\x1b[21~", {named(Key::f10)}},
    {"f11", "\x1b[23~", {named(Key::f11)}},
    {"ctrl f12", "\x1b[24;5~", {named(Key::f12, false, true)}},
    // The Linux console's F1-F5.
    {"linux console f1", "\x1b[[A", {named(Key::f1)}},
    {"linux console f2", "\x1b[[B", {named(Key::f2)}},
    {"linux console f3", "\x1b[[C", {named(Key::f3)}},
    {"linux console f4", "\x1b[[D", {named(Key::f4)}},
    {"linux console f5", "\x1b[[E", {named(Key::f5)}},
    {"shift tab", "\x1b[Z", {named(Key::tab, true)}},
    {"alt letter", "\x1bx", {named(Key::letter, false, false, true)}},
    {"alt enter", "\x1b\r", {named(Key::enter, false, false, true)}},
    {"alt escape", "\x1b\x1b", {named(Key::escape, false, false, true)}},
    {"alt up", "\x1b\x1b[A", {named(Key::up, false, false, true)}},
    {"A diaeresis", "\xc3\x84", {character(Key::other, 0x8E)}},
    {"a ring", "\xc3\xa5", {character(Key::other, 0x86)}},
    {"o diaeresis", "\xc3\xb6", {character(Key::other, 0x94)}},
    {"box drawing", "\xe2\x95\x94", {character(Key::other, 0xC9)}},
    {"no code page form", "\xe2\x82\xac", {key(Key::other, std::nullopt)}},
    {"four byte character", "\xf0\x9f\x98\x80", {key(Key::other, std::nullopt)}},
    {"alt a diaeresis", "\x1b\xc3\x84", {named(Key::other, false, false, true)}},
    {"pasted line",
     "ab\r",
     {character(Key::letter, 'a'), character(Key::letter, 'b'), character(Key::enter, 13)}},
    {"two arrows", "\x1b[A\x1b[B", {named(Key::up), named(Key::down)}},
    {"focus report dropped", "\x1b[I", {}},
    {"unknown tilde dropped", "\x1b[99~x", {character(Key::letter, 'x')}},
    {"stray continuation byte dropped", "\x80q", {character(Key::letter, 'q')}},
    // st without keypad-transmit mode.
    {"st ins", "\x1b[4h", {named(Key::ins)}},
    {"st shift ins", "\x1b[4l", {named(Key::ins, true)}},
    {"st ctrl ins", "\x1b[L", {named(Key::ins, false, true)}},
    {"st del", "\x1b[P", {named(Key::del)}},
    {"st shift del", "\x1b[2K", {named(Key::del, true)}},
    {"st ctrl del", "\x1b[M", {named(Key::del, false, true)}},
    {"st ctrl end", "\x1b[J", {named(Key::end, false, true)}},
    {"st shift end", "\x1b[K", {named(Key::end, true)}},
    {"st shift home", "\x1b[2J", {named(Key::home, true)}},
    // rxvt-unicode's modified keys.
    {"urxvt ctrl left", "\x1bOd", {named(Key::left, false, true)}},
    {"urxvt ctrl right", "\x1bOc", {named(Key::right, false, true)}},
    {"urxvt ctrl up", "\x1bOa", {named(Key::up, false, true)}},
    {"urxvt shift down", "\x1b[b", {named(Key::down, true)}},
    {"urxvt ctrl home", "\x1b[7^", {named(Key::home, false, true)}},
    {"urxvt ctrl end", "\x1b[8^", {named(Key::end, false, true)}},
    {"urxvt ctrl del", "\x1b[3^", {named(Key::del, false, true)}},
    {"urxvt shift end", "\x1b[8$", {named(Key::end, true)}},
    {"urxvt shift ins then a key",
     "\x1b[2$x",
     {named(Key::ins, true), character(Key::letter, 'x')}},
    {"urxvt ctrl shift page up", "\x1b[5@", {named(Key::page_up, true, true)}},
    {"urxvt ctrl f1", "\x1b[11^", {named(Key::f1, false, true)}},
};

// The span points into the caller's bytes and copies nothing, so they must outlive its use. A
// string literal passed here ends at its first NUL; a std::string keeps its full length.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Feeds the parts in turn, then lets the lone-ESC time run out.
std::vector<KeyOutput> decode_parts(const std::vector<std::string_view>& parts) {
    // One decoder takes all the parts, as a sequence cut between two reads can be joined only by
    // what the decoder remembers.
    KeyDecoder decoder;
    std::vector<KeyOutput> out;
    for (const std::string_view part : parts) decode_bytes(decoder, bytes_of(part), out);
    // The time runs out once, after the last part and not between parts. A pause after the first
    // part would turn a split right behind ESC into a lone Esc key.
    decode_timeout(decoder, out);
    EXPECT_FALSE(decoder_waiting(decoder));
    return out;
}

TEST(KeyDecoder, EverySequenceWholeAndSplitAtEveryByte) {
    for (const Case& c : cases) {
        EXPECT_EQ(decode_parts({c.bytes}), c.keys) << c.name;
        // Starts at 1 and stops short of the size, so neither part is empty: the three bytes of
        // ESC [ A are split at 1 and at 2, and a one-byte case not at all.
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            const std::string_view s = c.bytes;
            EXPECT_EQ(decode_parts({s.substr(0, at), s.substr(at)}), c.keys)
                << c.name << ", split at " << at;
        }
        // One byte a read, as from a slow link.
        std::vector<std::string_view> singles;
        // The view is made before substr is called, as std::string's own substr returns a
        // temporary string that the views kept in singles would outlive.
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            singles.push_back(std::string_view(c.bytes).substr(i, 1));
        EXPECT_EQ(decode_parts(singles), c.keys) << c.name << ", byte by byte";
    }
}

TEST(KeyDecoder, AllCasesInOneStreamKeepTheirOrder) {
    std::string all;
    std::vector<KeyOutput> expected;
    for (const Case& c : cases) {
        // Without the pause the next entry would join on: ESC followed by the bytes of "up" is the
        // very sequence of "alt up".
        if (c.bytes.back() == '\x1b') continue;  // a trailing ESC needs its pause
        all += c.bytes;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    }
    EXPECT_EQ(decode_parts({all}), expected);
}

TEST(KeyDecoder, LoneEscapeWaitsForItsTime) {
    KeyDecoder decoder;
    std::vector<KeyOutput> out;
    // No clock is involved: the test plays the pause itself by calling decode_timeout, so the key
    // must be absent before that call and present after it.
    decode_bytes(decoder, bytes_of("\x1b"), out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder_waiting(decoder));
    decode_timeout(decoder, out);
    EXPECT_EQ(out, std::vector{character(Key::escape, 27)});
}

TEST(KeyDecoder, UnfinishedSequencesAtTheTimeout) {
    // These give their keys only through the time-out at the end of decode_parts. With more bytes
    // behind them they could become other sequences, so they are kept out of the shared table.
    const std::vector<Case> unfinished = {
        {"ESC [ is Alt+[", "\x1b[", {named(Key::other, false, false, true)}},
        {"ESC O is Alt+O", "\x1bO", {named(Key::letter, true, false, true)}},
        {"a cut CSI is Esc and its bytes",
         "\x1b[1;",
         {character(Key::escape, 27), character(Key::other, '['), character(Key::digit, '1'),
          character(Key::other, ';')}},
        {"a cut character waits for its bytes", "\xc3", {}},
        {"ESC and a cut character is Esc", "\x1b\xc3", {character(Key::escape, 27)}},
    };
    for (const Case& c : unfinished) EXPECT_EQ(decode_parts({c.bytes}), c.keys) << c.name;
}

// Plain lines take LF for Enter, as a client that sends its lines whole ends them, and CR
// LF for one; elsewhere LF is Ctrl+J.
TEST(KeyDecoder, LineFeedIsEnterInPlainLines) {
    const KeyOutput enter = character(Key::enter, 13);
    const struct {
        // Read as NUL-terminated text, so a case here can't hold a NUL byte.
        const char* bytes;
        std::vector<KeyOutput> keys;
    } cases[] = {
        {"ab\n", {character(Key::letter, 'a'), character(Key::letter, 'b'), enter}},
        {"\r\n\n", {enter, enter}},
        {"\n\r", {enter, enter}},
    };
    for (const auto& c : cases) {
        // Runs from 0 to the full size, so an empty read before or after the bytes must change
        // nothing. Split at 1, "\r\n\n" has its CR and LF in different reads and must still give
        // two Enters, not three: the decoder has to remember the CR. In "\n\r" the order is
        // reversed and the two don't join.
        for (std::size_t at = 0; at <= std::string_view(c.bytes).size(); ++at) {
            KeyDecoder decoder;
            decoder.line_feed_is_enter = true;
            std::vector<KeyOutput> out;
            const std::string_view s = c.bytes;
            decode_bytes(decoder, bytes_of(s.substr(0, at)), out);
            decode_bytes(decoder, bytes_of(s.substr(at)), out);
            EXPECT_EQ(out, c.keys) << testing::PrintToString(c.bytes) << " split at " << at;
        }
    }
    // decode_parts makes its own decoder and leaves line_feed_is_enter at its default, so the same
    // byte is Ctrl+J here.
    EXPECT_EQ(decode_parts({"\n"}), std::vector{ctrl_char(10)});
}

// A terminal of an 8-bit locale sends its letters a byte each.
TEST(KeyDecoder, LettersOfAnEightBitCharset) {
    const struct {
        InputCharset charset;
        std::string bytes;
        std::vector<KeyOutput> keys;
    } cases[] = {
        {InputCharset::latin1,
         "\xe4\xd6\x1b\xe5",
         {character(Key::other, 0x84), character(Key::other, 0x99),
          named(Key::other, false, false, true)}},  // ä Ö Alt+å
        // Å, and € with no character of its own; a key all the same.
        {InputCharset::latin9, "\xc5\xa4", {character(Key::other, 0x8F), key(Key::other, {})}},
        {InputCharset::other_8bit, "\xe4x", {key(Key::other, {}), character(Key::letter, 'x')}},
    };
    for (const auto& c : cases) {
        // The charset is set before the first byte is fed, since it decides how that byte is read:
        // 0xE4 is a whole letter in Latin-1 but would begin a three-byte character in UTF-8.
        KeyDecoder decoder;
        decoder.charset = c.charset;
        std::vector<KeyOutput> out;
        decode_bytes(decoder, bytes_of(c.bytes), out);
        EXPECT_EQ(out, c.keys) << c.bytes;
        // No time-out has been run, so this shows that no ESC is pending: the one in the Latin-1
        // case was used up by the byte after it, as Alt.
        EXPECT_FALSE(decoder_waiting(decoder));
    }
}

// A slow link may hold the rest of a character back for longer than a lone ESC waits.
TEST(KeyDecoder, ACutCharacterWaitsForItsBytesAndHoldsNoEscBack) {
    KeyDecoder decoder;
    std::vector<KeyOutput> out;
    decode_bytes(decoder, bytes_of("\xc3"), out);
    EXPECT_FALSE(decoder_waiting(decoder)) << "no time runs for it";
    // The time-out must leave the held byte alone. If it dropped 0xC3, the 0xA4 that follows would
    // be a stray continuation byte and give no key; together they are U+00E4, which is 0x84 in the
    // code page.
    decode_timeout(decoder, out);
    decode_bytes(decoder, bytes_of("\xa4"), out);
    EXPECT_EQ(out, std::vector{character(Key::other, 0x84)}) << "a diaeresis";
    // The list is cleared but the decoder is kept, so the next steps also show that the finished
    // character left nothing behind.
    out.clear();
    // ESC cuts a character short: the Esc key at its usual time.
    decode_bytes(decoder, bytes_of("\xc3\x1b"), out);
    EXPECT_TRUE(decoder_waiting(decoder));
    // The cut 0xC3 is given up without a key of its own, so Esc is all that comes out.
    decode_timeout(decoder, out);
    EXPECT_EQ(out, std::vector{character(Key::escape, 27)});
    out.clear();
    // An ESC before a cut character: Esc at its time, the character once it is whole.
    decode_bytes(decoder, bytes_of("\x1b\xc3"), out);
    // Releases the ESC but keeps the 0xC3 behind it. The 0x96 then completes U+00D6, 0x99 in the
    // code page, as a plain character without Alt, since its ESC has already been given out as a
    // key.
    decode_timeout(decoder, out);
    decode_bytes(decoder, bytes_of("\x96"), out);
    // The outer parentheses keep the macro from taking the comma between the two keys as the start
    // of a third argument.
    EXPECT_EQ(out, (std::vector{character(Key::escape, 27), character(Key::other, 0x99)}));
}

}  // namespace
}  // namespace kax
