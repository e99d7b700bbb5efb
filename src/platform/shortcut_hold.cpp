#include "platform/shortcut_hold.hpp"

#include <algorithm>

namespace kax {

namespace {

void drop_waiting(ShortcutHold& hold) {
    if (!hold.waiting) return;
    hold.dropped.push_back(hold.waiting->key);
    hold.waiting.reset();
}

void deliver_waiting(ShortcutHold& hold, std::vector<PcKeyAction>& out) {
    if (!hold.waiting) return;
    out.push_back(std::move(*hold.waiting));
    hold.waiting.reset();
}

// A dropped key's repeats and release go the way of its press; a new press starts afresh.
bool dropped(ShortcutHold& hold, const PcKeyAction& action) {
    const auto found = std::find(hold.dropped.begin(), hold.dropped.end(), action.key);
    if (found == hold.dropped.end()) return false;
    if (action.motion == KeyMotion::repeat) return true;
    hold.dropped.erase(found);
    return action.motion == KeyMotion::release;
}

}  // namespace

bool is_held_modifier(PcKey key) {
    switch (key) {
        case PcKey::left_shift:
        case PcKey::right_shift:
        case PcKey::left_ctrl:
        case PcKey::right_ctrl:
        case PcKey::left_alt:
        case PcKey::right_alt:
            return true;
        default:
            return false;
    }
}

void hold_key_action(ShortcutHold& hold, const PcKeyAction& action, std::vector<PcKeyAction>& out) {
    // A key the PC lacks makes no key event (Super on the way to a desktop's shortcut): it
    // passes by what is held.
    if (action.key == PcKey::other) {
        out.push_back(action);
        return;
    }
    if (dropped(hold, action)) return;
    // Whatever comes next settles the held press, its own first repeat included: a modifier
    // held until it repeats is on its way to no shortcut, and so its press and that repeat go.
    deliver_waiting(hold, out);
    if (is_held_modifier(action.key) && action.motion == KeyMotion::press) {
        hold.waiting = action;
        return;
    }
    out.push_back(action);
}

void hold_focus_lost(ShortcutHold& hold) {
    drop_waiting(hold);
}

void hold_shortcut_taken(ShortcutHold& hold) {
    drop_waiting(hold);
}

}  // namespace kax
