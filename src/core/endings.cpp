#include "core/endings.hpp"

#include <cstdlib>

#include "core/runtime.hpp"

// An ending never returns: it leaves by the frame's own way out. Before start-up has put
// the endings in place there is nothing to hand back, and nothing to report with.

namespace kax {

void end_program(Runtime& rt) {
    if (rt.frame.endings.end_program) rt.frame.endings.end_program(rt);
    std::abort();
}

void stop_on_break(Runtime& rt) {
    if (rt.frame.endings.stop_on_break) rt.frame.endings.stop_on_break(rt);
    std::abort();
}

void stop_on_error(Runtime& rt, uint16_t number) {
    if (rt.frame.endings.stop_on_error) rt.frame.endings.stop_on_error(rt, number);
    std::abort();
}

void end_on_close(Runtime& rt) {
    if (rt.frame.endings.end_on_close) rt.frame.endings.end_on_close(rt);
    std::abort();
}

}  // namespace kax
