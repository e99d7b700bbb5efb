#include "platform/terminal/key_decoder.hpp"

#include <algorithm>
#include <array>

#include "platform/terminal/key_tables.hpp"
#include "platform/terminal/kitty_keys.hpp"
#include "text/cp437.hpp"

namespace kax {

namespace {

constexpr uint8_t escape_byte = 0x1B;
constexpr uint8_t delete_byte = 0x7F;
constexpr char csi_introducer = '[';
constexpr char ss3_introducer = 'O';

enum class Parse { complete, incomplete, invalid };

DecodedKey press(Key key, std::optional<Keystroke> stroke, bool ctrl = false, bool alt = false) {
    return DecodedKey{KeyEvent{key, false, ctrl, alt}, stroke};
}

// A key without a character, named in its keystroke.
DecodedKey named(Key key, int modifiers) {
    const int bits = modifiers > 0 ? modifiers - 1 : 0;
    const bool shift = bits & modifier_shift;
    const bool alt = bits & modifier_alt;
    const bool ctrl = bits & modifier_ctrl;
    return press(key, Keystroke{0, key, shift, ctrl, alt}, ctrl, alt);
}

Key key_of_ascii(uint8_t c) {
    if (c >= '0' && c <= '9') return Key::digit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Key::letter;
    if (c == ' ') return Key::space;
    return Key::other;
}

// One byte below 0x80 on its own.
DecodedKey decode_ascii(uint8_t c) {
    switch (c) {
        case 0x0D:
            return press(Key::enter, Keystroke{13, Key::enter});
        case 0x09:
            return press(Key::tab, Keystroke{9, Key::tab});
        case 0x08:
        case delete_byte:
            return press(Key::backspace, Keystroke{8, Key::backspace});
        case escape_byte:
            return press(Key::escape, Keystroke{27, Key::escape});
        case 0x00:
            return press(Key::digit, Keystroke{0, Key::digit, false, true}, true);  // Ctrl+2
        default:
            break;
    }
    if (c <= 26) return press(Key::letter, Keystroke{c, Key::letter, false, true}, true);
    if (c < 0x20) return press(Key::other, Keystroke{c, Key::other, false, true}, true);
    const bool upper = c >= 'A' && c <= 'Z';
    return press(key_of_ascii(c), Keystroke{c, key_of_ascii(c), upper});
}

// A character beyond ASCII, mapped to its code page 437 byte if it has one.
DecodedKey decode_character(char32_t code_point) {
    const std::optional<uint8_t> byte = unicode_to_cp437(code_point);
    // Glyphs of the control bytes (a typed U+263A is byte 1) would act as control keys.
    if (!byte || *byte < 0x20) return press(Key::other, std::nullopt);
    return press(Key::other, Keystroke{*byte, Key::other});
}

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
std::size_t utf8_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

Parse parse_utf8(std::string_view s, std::size_t& used, char32_t& code_point) {
    const auto lead = static_cast<uint8_t>(s[0]);
    const std::size_t length = utf8_length(lead);
    if (length == 0) return Parse::invalid;
    code_point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size()) return Parse::incomplete;
        const auto b = static_cast<uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80) return Parse::invalid;
        code_point = (code_point << 6) | (b & 0x3F);
    }
    used = length;
    return Parse::complete;
}

// Parameters of a CSI sequence; an absurdly long number saturates instead of overflowing.
std::vector<int> parameters(std::string_view text) {
    constexpr int largest_parameter = 99'999;
    std::vector<int> values{0};
    for (const char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9') {
            values.back() = std::min(largest_parameter, values.back() * 10 + (c - '0'));
        } else if (c == ':') {
            break;  // sub-parameters (event types) are not part of legacy input
        }
    }
    return values;
}

// s starts after "ESC [". A sequence nobody sends as a key is dropped whole.
Parse parse_csi(std::string_view s, std::size_t& used, std::optional<DecodedKey>& key) {
    // The Linux console sends F1-F5 as ESC [ [ A ... ESC [ [ E.
    if (!s.empty() && s[0] == '[') {
        if (s.size() < 2) return Parse::incomplete;
        used = 2;
        if (s[1] >= 'A' && s[1] <= 'E') {
            key = named(static_cast<Key>(static_cast<int>(Key::f1) + (s[1] - 'A')), 1);
        }
        return Parse::complete;
    }
    std::size_t i = 0;
    while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x20 && static_cast<uint8_t>(s[i]) <= 0x3F)
        ++i;
    if (i == s.size()) return Parse::incomplete;
    const auto final_byte = static_cast<uint8_t>(s[i]);
    if (final_byte < 0x40 || final_byte > 0x7E) return Parse::invalid;
    used = i + 1;
    const std::vector<int> p = parameters(s.substr(0, i));
    const int modifiers = p.size() > 1 ? p[1] : 1;
    if (final_byte == '~') {
        if (const std::optional<Key> k = key_of_tilde(p[0])) key = named(*k, modifiers);
    } else if (final_byte == 'Z') {
        key = named(Key::tab, 1 + modifier_shift);  // Shift+Tab
    } else if (const std::optional<Key> k = key_of_final(static_cast<char>(final_byte))) {
        key = named(*k, modifiers);
    }
    return Parse::complete;
}

// One key from the start of s (s not empty).
Parse parse_key(std::string_view s, std::size_t& used, std::optional<DecodedKey>& key);

// s starts at an ESC.
Parse parse_escape(std::string_view s, std::size_t& used, std::optional<DecodedKey>& key) {
    if (s.size() < 2) return Parse::incomplete;
    if (s[1] == csi_introducer) {
        const Parse r = parse_csi(s.substr(2), used, key);
        used += 2;
        return r;
    }
    if (s[1] == ss3_introducer) {
        if (s.size() < 3) return Parse::incomplete;
        used = 3;
        if (const std::optional<Key> k = key_of_final(s[2])) key = named(*k, 1);
        return Parse::complete;
    }
    // Alt with a key: ESC and the key's own bytes.
    std::optional<DecodedKey> inner;
    const Parse r = parse_key(s.substr(1), used, inner);
    if (r != Parse::complete) return r;
    used += 1;
    if (inner) {
        inner->event.alt = true;
        if (inner->stroke)
            *inner->stroke =
                Keystroke{0, inner->event.key, inner->stroke->shift, inner->stroke->ctrl, true};
        key = inner;
    }
    return Parse::complete;
}

Parse parse_key(std::string_view s, std::size_t& used, std::optional<DecodedKey>& key) {
    const auto b = static_cast<uint8_t>(s[0]);
    if (b == escape_byte) return parse_escape(s, used, key);
    if (b < 0x80) {
        used = 1;
        key = decode_ascii(b);
        return Parse::complete;
    }
    char32_t code_point = 0;
    const Parse r = parse_utf8(s, used, code_point);
    if (r == Parse::complete) key = decode_character(code_point);
    return r;
}

// s starts with "ESC [": the length of the whole CSI sequence, 0 while it is unfinished,
// npos for a byte that cannot be part of one.
std::size_t csi_length(std::string_view s) {
    std::size_t i = 2;
    while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x20 && static_cast<uint8_t>(s[i]) <= 0x3F)
        ++i;
    if (i == s.size()) return 0;
    const auto final_byte = static_cast<uint8_t>(s[i]);
    if (final_byte < 0x40 || final_byte > 0x7E) return std::string_view::npos;
    return i + 1;
}

// Takes every complete key from the front of pending.
void drain(KeyDecoder& d, std::vector<DecodedKey>& out) {
    std::size_t start = 0;
    while (start < d.pending.size()) {
        std::size_t used = 0;
        std::optional<DecodedKey> key;
        const std::string_view rest = std::string_view(d.pending).substr(start);
        if (d.kitty && rest.size() >= 2 && rest[0] == escape_byte && rest[1] == csi_introducer) {
            const std::size_t length = csi_length(rest);
            if (length == 0) break;
            if (length != std::string_view::npos) {
                decode_kitty_csi(d.held, rest.substr(2, length - 2), out);
                start += length;
                continue;
            }
        }
        const Parse r = parse_key(rest, used, key);
        if (r == Parse::incomplete) break;
        if (r == Parse::invalid) used = 1;  // a stray byte is dropped
        if (key) out.push_back(*key);
        start += used;
    }
    d.pending.erase(0, start);
}

}  // namespace

void decode_bytes(KeyDecoder& decoder, std::span<const uint8_t> bytes,
                  std::vector<DecodedKey>& out) {
    decoder.pending.append(bytes.begin(), bytes.end());
    drain(decoder, out);
}

void decode_timeout(KeyDecoder& decoder, std::vector<DecodedKey>& out) {
    while (!decoder.pending.empty()) {
        const auto first = static_cast<uint8_t>(decoder.pending[0]);
        if (first != escape_byte) {
            decoder.pending.clear();  // an unfinished character: dropped
            return;
        }
        // ESC [ or ESC O alone: Alt with that key; a longer unfinished sequence: Esc, and
        // the rest as the plain keys it spells.
        std::string rest = decoder.pending.substr(1);
        decoder.pending.clear();
        if (rest.size() == 1 && static_cast<uint8_t>(rest[0]) < 0x80) {
            std::optional<DecodedKey> key = decode_ascii(static_cast<uint8_t>(rest[0]));
            key->event.alt = true;
            key->stroke = Keystroke{0, key->event.key, key->stroke->shift, false, true};
            out.push_back(*key);
            return;
        }
        out.push_back(decode_ascii(escape_byte));
        decode_bytes(decoder, std::span(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()),
                     out);
    }
}

}  // namespace kax
