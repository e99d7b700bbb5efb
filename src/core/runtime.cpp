#include "core/runtime.hpp"

namespace kax {

void present_screen(Runtime& rt) {
    if (rt.screen.operated) rt.platform.display.present(rt.screen.picture);
}

// A closed window ends every wait; the program then ends from there.
void block_until(Runtime& rt, const std::function<bool()>& done) {
    const auto closed = [&rt] { return rt.frame.close_requested.load(); };
    if (!closed() && done()) return;
    present_screen(rt);
    rt.platform.waiter.block_until([&] { return closed() || done(); });
    if (closed()) end_on_close(rt);
}

}  // namespace kax
