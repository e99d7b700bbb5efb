#include "backends/terminal/key_decoder.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "backends/terminal/escape_params.hpp"
#include "backends/terminal/key_tables.hpp"
#include "backends/terminal/kitty_keys.hpp"
#include "text/utf8.hpp"

namespace kax {

namespace {

constexpr uint8_t escape_byte = 0x1B;
constexpr char csi_introducer = '[';
constexpr char ss3_introducer = 'O';

enum class Parse { complete, incomplete, invalid };

// A key without a character, as a sequence names it.
PcKeyAction named(PcKey key, int modifiers) {
    PcKeyAction a;
    a.key = key;
    a.held = modifiers_of_parameter(modifiers);
    return a;
}

// The key a number before '~' (or before an urxvt final) names; none for a number no key has.
void tilde_key(int number, int modifiers, std::optional<PcKeyAction>& key) {
    if (const std::optional<PcKey> k = key_of_tilde(number)) key = named(*k, modifiers);
}

// s starts after "ESC [". A sequence nobody sends as a key is dropped whole.
Parse parse_csi(std::string_view s, std::size_t& used, std::optional<PcKeyAction>& key) {
    // The Linux console sends F1-F5 as ESC [ [ A ... ESC [ [ E.
    if (!s.empty() && s[0] == '[') {
        if (s.size() < 2) return Parse::incomplete;
        used = 2;
        if (s[1] >= 'A' && s[1] <= 'E') {
            key = named(static_cast<PcKey>(static_cast<int>(PcKey::f1) + (s[1] - 'A')), 1);
        }
        return Parse::complete;
    }
    // urxvt's Shift+key ends in '$', which would otherwise carry on the sequence.
    const std::size_t digits = s.find_first_not_of("0123456789");
    if (digits != std::string_view::npos && digits > 0 && s[digits] == urxvt_shift_final) {
        used = digits + 1;
        const int number = escape_number(read_escape_params(s.substr(0, digits)), 0).value_or(0);
        tilde_key(number, *urxvt_tilde_modifiers(urxvt_shift_final), key);
        return Parse::complete;
    }
    const CsiSequence csi = scan_csi(s);
    if (csi.scan == CsiScan::unfinished) return Parse::incomplete;
    if (csi.scan == CsiScan::invalid) return Parse::invalid;
    used = csi.length;
    const EscapeParams p = read_escape_params(csi.parameters);
    const int modifiers = escape_number(p, 1).value_or(1);
    const std::optional<int> urxvt_modifiers = urxvt_tilde_modifiers(csi.final_byte);
    if (const WholeSequenceKey* st = st_editing_key(csi.parameters, csi.final_byte)) {
        key = named(st->key, st->modifiers);
    } else if (csi.final_byte == '~' || urxvt_modifiers) {
        tilde_key(escape_number(p, 0).value_or(0), urxvt_modifiers.value_or(modifiers), key);
    } else if (csi.final_byte == back_tab_final) {
        key = named(PcKey::tab, 1);
        make_back_tab(*key);
    } else if (const std::optional<PcKey> k = urxvt_cursor_key(csi.final_byte)) {
        key = named(*k, 1 + modifier_shift);
    } else if (const std::optional<PcKey> k = key_of_final(csi.final_byte)) {
        key = named(*k, modifiers);
    }
    return Parse::complete;
}

// One key from the start of s (s not empty).
Parse parse_key(std::string_view s, InputCharset charset, std::size_t& used,
                std::optional<PcKeyAction>& key);

// s starts at an ESC.
Parse parse_escape(std::string_view s, InputCharset charset, std::size_t& used,
                   std::optional<PcKeyAction>& key) {
    if (s.size() < 2) return Parse::incomplete;
    if (s[1] == csi_introducer) {
        const Parse r = parse_csi(s.substr(2), used, key);
        used += 2;
        return r;
    }
    if (s[1] == ss3_introducer) {
        if (s.size() < 3) return Parse::incomplete;
        used = 3;
        if (const std::optional<PcKey> k = key_of_final(s[2])) key = named(*k, 1);
        if (const std::optional<PcKey> k = urxvt_cursor_key(s[2]))
            key = named(*k, 1 + modifier_ctrl);
        return Parse::complete;
    }
    // Alt with a key: ESC and the key's own bytes.
    const Parse r = parse_key(s.substr(1), charset, used, key);
    if (r != Parse::complete) return r;
    used += 1;
    if (key) key->held.alt = true;
    return Parse::complete;
}

// A character: one byte below 0x80, a UTF-8 sequence, or a byte of an 8-bit charset.
Parse parse_key(std::string_view s, InputCharset charset, std::size_t& used,
                std::optional<PcKeyAction>& key) {
    const auto first = static_cast<uint8_t>(s[0]);
    if (first == escape_byte) return parse_escape(s, charset, used, key);
    if (charset != InputCharset::utf8 && first >= 0x80) {
        used = 1;
        if (const char32_t character = eight_bit_character(charset, first)) {
            key = pc_character_action(character);
        } else {
            key.emplace();  // a press; what it types is unknown
            key->key = PcKey::character;
        }
        return Parse::complete;
    }
    Utf8Decoder utf8;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t character = 0;
        switch (utf8_feed(utf8, static_cast<uint8_t>(s[i]), character)) {
            case Utf8Step::more:
                break;
            case Utf8Step::character:
                used = i + 1;
                key = pc_character_action(character);
                return Parse::complete;
            case Utf8Step::malformed:
            case Utf8Step::broken:
                return Parse::invalid;
        }
    }
    return Parse::incomplete;
}

// A key action on its way to the PC keyboard rules, through the hold.
void emit(KeyDecoder& d, const PcKeyAction& action, std::vector<KeyOutput>& out) {
    std::vector<PcKeyAction> ready;
    hold_key_action(d.shortcut_hold, action, ready);
    for (const PcKeyAction& a : ready) pc_key_outputs(a, out);
}

// Takes every complete key from the front of pending.
void drain(KeyDecoder& d, std::vector<KeyOutput>& out) {
    std::size_t start = 0;
    while (start < d.pending.size()) {
        const std::string_view rest = std::string_view(d.pending).substr(start);
        if (d.kitty && rest.size() >= 2 && rest[0] == escape_byte && rest[1] == csi_introducer) {
            const CsiSequence csi = scan_csi(rest.substr(2));
            if (csi.scan == CsiScan::unfinished) break;
            if (csi.scan == CsiScan::complete) {
                const std::string_view body = rest.substr(2, csi.length);
                // The terminal lost the keyboard (Alt+Tab away): a held modifier goes.
                if (body == kitty_focus_out) hold_focus_lost(d.shortcut_hold);
                if (const std::optional<PcKeyAction> a = decode_kitty_csi(d.modifiers_down, body)) {
                    emit(d, *a, out);
                }
                start += 2 + csi.length;
                continue;
            }
        }
        if (d.line_feed_is_enter) {
            const bool already_ended =
                line_already_ended(d.line_ends, static_cast<uint8_t>(rest[0]));
            if (rest[0] == '\n') {
                if (!already_ended) emit(d, pc_character_action('\r'), out);
                ++start;
                continue;
            }
        }
        std::size_t used = 0;
        std::optional<PcKeyAction> key;
        const Parse r = parse_key(rest, d.charset, used, key);
        if (r == Parse::incomplete) break;
        if (r == Parse::invalid) used = 1;  // a stray byte is dropped
        if (key) emit(d, *key, out);
        start += used;
    }
    d.pending.erase(0, start);
}

}  // namespace

void decode_bytes(KeyDecoder& decoder, std::span<const uint8_t> bytes,
                  std::vector<KeyOutput>& out) {
    decoder.pending.append(bytes.begin(), bytes.end());
    drain(decoder, out);
}

void decode_timeout(KeyDecoder& decoder, std::vector<KeyOutput>& out) {
    while (decoder_waiting(decoder)) {
        // ESC [ or ESC O alone: Alt with that key; a longer unfinished sequence: Esc, and
        // the rest as the plain keys it spells.
        std::string rest = decoder.pending.substr(1);
        decoder.pending.clear();
        if (rest.size() == 1 && static_cast<uint8_t>(rest[0]) < 0x80) {
            PcKeyAction alt_key = pc_character_action(static_cast<uint8_t>(rest[0]));
            alt_key.held.alt = true;
            emit(decoder, alt_key, out);
            return;
        }
        emit(decoder, pc_character_action(escape_byte), out);
        decode_bytes(decoder, std::span(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()),
                     out);
    }
}

}  // namespace kax
