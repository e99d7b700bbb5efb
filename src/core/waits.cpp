#include "core/waits.hpp"

#include "core/device_errors.hpp"
#include "core/endings.hpp"

namespace kax {

void present_screen(Runtime& rt) {
    if (rt.screen.operated) rt.platform.display.present(rt.screen.picture);
}

void show_output(Runtime& rt) {
    flush_output(rt);
    present_screen(rt);
}

// A closed window ends every wait; the program then ends from there.
void block_until(Runtime& rt, const std::function<bool()>& done) {
    const auto closed = [&rt] { return rt.frame.close_requested.load(); };
    if (!closed() && done()) return;
    show_output(rt);
    rt.platform.waiter.block_until([&] { return closed() || done(); });
    if (closed()) end_on_close(rt);
}

}  // namespace kax
