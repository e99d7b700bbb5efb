#pragma once
// kax's host: the terminal back end on the host's waiter, tone device, streams and printer.
#include <optional>

#include "backends/terminal/terminal_platform.hpp"
#include "hosts/host.hpp"
#include "platform/platform.hpp"

namespace kax {

class TerminalHost {
  public:
    // plain_lines: the console as plain lines (kax --plain).
    explicit TerminalHost(bool plain_lines);
    ~TerminalHost();
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // The terminal back end's refusal to start (no room for its descriptors): one line went
    // to standard error, nothing was taken over, and the program ends with this status.
    std::optional<int> refusal() const { return terminal_.refusal(); }

    Platform& platform() { return platform_; }
    // What the program ends with once run_program has given the terminal back.
    int exit_status(int program_status) const { return host_.exit_status(program_status); }

  private:
    Host host_;
    TerminalPlatform terminal_;
    Platform platform_;
};

}  // namespace kax
