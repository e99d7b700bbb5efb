// The whole game driven by arbitrary keystrokes at the keyboard: every byte pair is one
// key press (a character, or a named key with modifiers). The game must end or wait for a
// key, never crash, and keep the cursor on the grid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "backends/sim/sim_platform.hpp"
#include "frame/frame.hpp"

namespace {

constexpr std::array<kax::Key, 18> named_keys = {
    kax::Key::ins,      kax::Key::del,         kax::Key::home,  kax::Key::end,
    kax::Key::page_up,  kax::Key::page_down,   kax::Key::up,    kax::Key::down,
    kax::Key::left,     kax::Key::right,       kax::Key::f1,    kax::Key::f10,
    kax::Key::f12,      kax::Key::letter,      kax::Key::digit, kax::Key::prtsc,
    kax::Key::num_lock, kax::Key::scroll_lock,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kax::SimPlatform sim;
    uint64_t time = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        time += kax::system_ticks(data[i] >> 6);
        const uint8_t low = data[i] & 0x3F;
        const uint8_t value = data[i + 1];
        if (low < 32) {
            sim.tap_char(time, value);
        } else {
            kax::Keystroke stroke{0, named_keys[value % named_keys.size()]};
            stroke.shift = low & 1;
            stroke.ctrl = low & 2;
            stroke.alt = low & 4;
            if (stroke.ctrl) {
                sim.ctrl_tap(time, stroke.key, stroke);
            } else {
                sim.tap(time, stroke.key, stroke);
            }
        }
    }
    // Enough Enters and spaces at the end that every story that can end, ends.
    for (int i = 0; i < 16; ++i) sim.type(time + kax::system_ticks(40 * (i + 1)), " \r");
    try {
        const int status = kax::run_program(sim.platform());
        if (status != 0 && status != 1) std::abort();
    } catch (const kax::BlockedForever&) {
        // A pause that no key ends, or the closing wait: allowed, as long as nothing broke.
    }
    const kax::Cursor& c = sim.screen().cursor;
    if (c.row < 1 || c.row > kax::screen_rows || c.column < 1 || c.column > 81) std::abort();
    return 0;
}
