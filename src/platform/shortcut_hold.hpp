#pragma once
// A Shift, Ctrl or Alt pressed alone may be the start of a desktop's own shortcut (Alt+Tab
// away from the game, the window's full-screen toggle) that the game never sees the rest
// of: such a press must turn no page. So a source that reports modifier keys alone (a
// window, a browser page, the kitty keyboard protocol) passes its key actions through this
// hold on their way to the PC keyboard rules (pc_key_outputs):
//
//   - a press of Shift, Ctrl or Alt (left or right) is held back;
//   - it is delivered when the next key action arrives, just before it: its release, any
//     other key's, or its own first repeat (a key the PC lacks, PcKey::other, makes none: it
//     passes by). A modifier held until it repeats is no shortcut on its way: from then on
//     it is a key like any other, each repeat a press delivered as it comes;
//   - it is dropped when the source loses the keyboard focus first (hold_focus_lost), or
//     when the next key is a shortcut the source keeps for itself (hold_shortcut_taken);
//     the dropped key's repeats and release are dropped too, until it is pressed again. A
//     press already delivered is no longer held: neither drops it.
//
// So Shift, Ctrl and Alt alone still end a wait, at their release or their first repeat, a
// held one ends a wait with each repeat after that, and a modifier held for a key (Shift+A,
// Ctrl+Break) reaches the core just before that key.
//
// Use: for each action the source makes, hold_key_action(hold, action, out), then give
// everything `out` gained to pc_key_outputs. Pure and single-threaded: one record per
// source, used by the thread that decodes its keys.
#include <optional>
#include <vector>

#include "platform/pc_keyboard.hpp"

namespace kax {

struct ShortcutHold {
    std::optional<PcKeyAction> waiting;  // a modifier's press, not yet delivered
    std::vector<PcKey> dropped;  // modifiers whose press was dropped and that are still down
};

// True for the keys whose press alone is held: Shift, Ctrl and Alt, left and right.
bool is_held_modifier(PcKey key);

// One key action from the source, in the source's order; appends the actions to deliver
// now, in order; a modifier's press itself is held.
void hold_key_action(ShortcutHold& hold, const PcKeyAction& action, std::vector<PcKeyAction>& out);

// The source no longer has the keyboard focus: a held press is dropped. Call it before the
// releases a source makes up for the keys still down when the focus went.
void hold_focus_lost(ShortcutHold& hold);

// The key that came is a shortcut of the source's own (the full-screen toggle), which the
// core never sees: a held press is dropped.
void hold_shortcut_taken(ShortcutHold& hold);

}  // namespace kax
