#pragma once
// Where a back end's event sources hand what they hear. The host that wires the back end
// routes it to the core; the back end needs to know no more than this.
#include <optional>

#include "platform/keys.hpp"

namespace kax {

class KeyRoute {
  public:
    virtual ~KeyRoute() = default;
    // A key event from the back end's own thread, with the keystroke it makes if it is passed
    // on: to the core, then the story's thread is woken.
    virtual void deliver(const KeyEvent& event, const std::optional<Keystroke>& stroke) = 0;
    // The core's record changed another way (a close request): the story's thread is woken.
    virtual void wake() = 0;
};

}  // namespace kax
