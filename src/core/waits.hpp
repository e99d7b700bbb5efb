#pragma once
// How the core shows what it printed and waits: every wait of every module goes through
// block_until.
#include <functional>

#include "core/runtime.hpp"

namespace kax {

// Shows the text screen on the display, once the first screen operation has run.
void present_screen(Runtime& rt);

// Everything printed so far shows: what standard output kept back is written, then the
// screen is presented (the stream first: they show in the order they were printed).
void show_output(Runtime& rt);

// The one way the core waits: show_output, then block in the platform until done().
void block_until(Runtime& rt, const std::function<bool()>& done);

}  // namespace kax
