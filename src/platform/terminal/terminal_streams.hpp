#pragma once
// The standard streams as the terminal back end counts them: a stream is the console only
// while there is a terminal to show the console on. With none (no controlling terminal and
// none on the streams, or a run from the background), both count as redirected, terminals
// or not, so the rows and reports reach the stream instead of a grid nobody sees.
#include "platform/posix/posix_streams.hpp"

namespace kax {

class TerminalStreams final : public Streams {
  public:
    explicit TerminalStreams(bool terminal) : terminal_(terminal) {}

    bool input_is_console() override { return terminal_ && posix_.input_is_console(); }
    bool output_is_console() override { return terminal_ && posix_.output_is_console(); }
    std::optional<uint8_t> read_input() override { return posix_.read_input(); }
    DeviceStatus write_output(std::span<const uint8_t> bytes) override {
        return posix_.write_output(bytes);
    }

  private:
    const bool terminal_;
    PosixStreams posix_;
};

}  // namespace kax
