#pragma once
// The terminal back end of kax: display and keyboard on /dev/tty, whatever standard input
// and output are (without a controlling terminal, on the terminal of those streams). Its keys
// go to the route it is given. Put together from the terminal device (taken over and handed
// back), its display and the input thread.
#include <optional>
#include <string_view>

#include "backends/terminal/input_thread.hpp"
#include "backends/terminal/terminal_charset.hpp"
#include "backends/terminal/terminal_device.hpp"
#include "backends/terminal/terminal_display.hpp"
#include "backends/terminal/terminal_signals.hpp"
#include "platform/key_route.hpp"
#include "platform/platform.hpp"

namespace kax {

class TerminalPlatform final : public Display, public Bell, public Keyboard, public Process {
  public:
    // plain_lines: the console as plain lines, which a terminal that cannot draw the grid
    // (TERM=dumb) gets anyway.
    TerminalPlatform(KeyRoute& route, bool plain_lines);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // A system with no room for the descriptors the terminal needs is refused: one line went
    // to standard error, nothing was taken over, and the program ends with this status.
    std::optional<int> refusal() const { return refusal_; }

    // There is a terminal to show the console on; without one both streams count as
    // redirected.
    bool has_terminal() const { return device_.has_terminal(); }
    // What this terminal can do, as far as the environment tells (the answers come later).
    const TerminalTraits& traits() const { return display_.traits(); }

  private:
    // Display
    StartCursor start_cursor() override;
    void present(const ScreenPicture& picture) override { display_.present(picture); }
    void show_lines(std::string_view cp437) override { display_.show_lines(cp437); }
    void show_answer(std::string_view text, std::size_t position) override {
        display_.show_answer(text, position);
    }
    // Bell
    void beep() override { display_.beep(); }
    // Bells in a row are one: the rest would come before the next present.
    void beep_times(uint64_t count) override {
        if (count > 0) beep();
    }
    // Keyboard
    bool attached() const override { return device_.has_terminal(); }
    // Process
    void take_over() override;
    // The terminal as it was found: drawing ended, the flags popped, the settings back.
    void hand_back() override;
    void start_event_sources(CoreEvents& events) override;
    void stop_event_sources() override { input_.stop(); }
    MemoryAnswer request_memory(std::size_t) override { return MemoryAnswer::granted; }

    const InputCharset input_charset_;  // the locale's, asked once
    std::optional<int> refusal_;
    TerminalSignals signals_;
    TerminalDevice device_;
    TerminalDisplay display_;
    InputThread input_;
};

}  // namespace kax
