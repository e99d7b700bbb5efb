#pragma once
// The terminal's input thread: it sleeps in poll() on the keyboard and on the wake-ups of the
// signal handlers and the story's thread, decodes what the keyboard sends and hands the keys
// to the route, gives a lone ESC its time, and does the display's work between pages (a
// redraw after a resize or a stop, the blink's turns).
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "backends/terminal/key_decoder.hpp"
#include "backends/terminal/terminal_device.hpp"
#include "backends/terminal/terminal_display.hpp"
#include "backends/terminal/terminal_signals.hpp"
#include "platform/key_route.hpp"

namespace kax {

class InputThread {
  public:
    InputThread(const TerminalDevice& device, TerminalDisplay& display,
                const TerminalSignals& signals, KeyRoute& route);
    ~InputThread();  // stopped
    InputThread(const InputThread&) = delete;
    InputThread& operator=(const InputThread&) = delete;

    // Starts the thread, which first decodes the keys typed before it ran. Once running, a
    // second start does nothing.
    void start(const KeyDecoder& decoder, std::string early_input);
    // Stops and joins the thread.
    void stop();

  private:
    // The thread's own state.
    struct InputState {
        KeyDecoder decoder;
        int64_t escape_since_us = 0;  // when the pending escape sequence began
        std::vector<KeyOutput> keys;
    };

    void run(const KeyDecoder& decoder, const std::string& early_input);
    void deliver_keys(std::vector<KeyOutput>& keys);
    void escape_timed_out(InputState& in);
    bool take_wakes(InputState& in);
    bool read_keys(InputState& in);

    const TerminalDevice& device_;
    TerminalDisplay& display_;
    const TerminalSignals& signals_;
    KeyRoute& route_;
    std::thread thread_;
};

}  // namespace kax
