// The whole game with arbitrary bytes as its redirected standard input: it must always
// end, with status 0 or 1, and never block, crash or leave the grid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "backends/sim/sim_platform.hpp"
#include "frame/frame.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kax::SimPlatform sim;
    sim.input_console = false;
    sim.output_console = (size % 2) == 0;  // both with the screen and with a transcript
    sim.keyboard_attached = false;
    sim.input.assign(reinterpret_cast<const char*>(data), size);
    int status = -1;
    try {
        status = kax::run_program(sim.platform());
    } catch (const kax::BlockedForever&) {
        std::abort();
    }
    if (status != 0 && status != 1) std::abort();
    const kax::Cursor& c = sim.screen().cursor;
    if (c.row < 1 || c.row > kax::screen_rows || c.column < 1 || c.column > 81) std::abort();
    return 0;
}
