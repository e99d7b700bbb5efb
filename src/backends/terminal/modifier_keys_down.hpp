#pragma once
// Which modifier keys are down, from their own press and release events: what a terminal
// that reports every key tells of them.

namespace kax {

struct ModifierKeysDown {
    bool left_shift = false;
    bool right_shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;
};

}  // namespace kax
