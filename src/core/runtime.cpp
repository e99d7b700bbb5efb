/*
 * Brings pending output into view before the story's thread blocks.
 */
#include "core/runtime.hpp"

#include "core/device_errors.hpp"

namespace kax {

void present_screen(Runtime& rt) {
    if (rt.screen.operated) rt.platform.display.present(rt.screen.picture);
}

void show_output(Runtime& rt) {
    flush_output(rt);
    present_screen(rt);
}

void block_until(Runtime& rt, const std::function<bool()>& done) {
    // A condition already met returns here, with nothing flushed or presented.
    if (done()) return;
    show_output(rt);
    rt.platform.waiter.block_until(done);
}

}  // namespace kax
