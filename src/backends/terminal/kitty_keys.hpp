#pragma once
// The key events of the kitty keyboard protocol:
//   CSI code[:shifted[:base]] ; modifiers[:event] ; text u
//   CSI number ; modifiers[:event] ~      CSI 1 ; modifiers[:event] {A-H P-S}
// made into the same events and keystrokes as legacy input gives, plus the releases.
#include <optional>
#include <string_view>

#include "backends/terminal/modifier_keys_down.hpp"
#include "platform/pc_keyboard.hpp"

namespace kax {

// The protocol's codes for keys without a character of their own.
inline constexpr int kitty_caps_lock = 57358;
inline constexpr int kitty_scroll_lock = 57359;
inline constexpr int kitty_num_lock = 57360;
inline constexpr int kitty_print_screen = 57361;
inline constexpr int kitty_pause = 57362;
inline constexpr int kitty_keypad_0 = 57399;
inline constexpr int kitty_keypad_multiply = 57411;
inline constexpr int kitty_keypad_enter = 57414;
inline constexpr int kitty_left_shift = 57441;
inline constexpr int kitty_left_ctrl = 57442;
inline constexpr int kitty_left_alt = 57443;
inline constexpr int kitty_right_shift = 57447;
inline constexpr int kitty_right_ctrl = 57448;
inline constexpr int kitty_right_alt = 57449;

// Flags pushed: disambiguate (1), event types (2), alternate keys (4), all keys as escape
// codes (8), text (16). The alternate keys bring a key's shifted character, for the presses a
// terminal sends without their text; one that does without them is served all the same.
inline constexpr int kitty_flags_needed = 1 + 2 + 8 + 16;
inline constexpr int kitty_flags_wanted = kitty_flags_needed + 4;

// The focus reports the terminal is asked for (mode 1004): CSI I and CSI O.
inline constexpr std::string_view kitty_focus_out = "O";

// One complete CSI sequence, the bytes after "ESC [" up to and with its final byte. The key
// action it carries; none for replies and sequences that are no key.
std::optional<PcKeyAction> decode_kitty_csi(ModifierKeysDown& held, std::string_view body);

}  // namespace kax
