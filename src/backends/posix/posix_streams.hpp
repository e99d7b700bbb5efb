#pragma once
// Standard input and output as the program's redirected streams.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace kax {

// When a standard stream counts as the console.
enum class ConsoleRule : uint8_t {
    terminal,  // when it is a terminal
    none,      // never: there is no console to show it on
    window,    // unless it is a regular file or a pipe: a launcher's /dev/null, or the
               // terminal the program was started from, leaves the game in its window
};

// Output is gathered and written in large pieces: a write per byte made a long redirected
// run spend its time in the system. A write to a pipe whose reader has gone is a plain
// refusal once the program ignores SIGPIPE, as its start-up does.
class PosixStreams final : public Streams {
  public:
    PosixStreams();

    // Set by the back end before the core starts.
    void set_console_rule(ConsoleRule rule) { rule_ = rule; }
    // Output in another character set than the program's code page 437 (a terminal that
    // counts as redirected): each write's bytes as `recode` gives them.
    using Recode = std::function<std::string(std::span<const uint8_t>)>;
    void set_output_recode(Recode recode) { recode_ = std::move(recode); }

    bool input_is_console() override;
    bool output_is_console() override;
    std::optional<uint8_t> read_input() override;
    InputRun read_input_past(const ByteSet& passed) override;
    DeviceStatus write_output(std::span<const uint8_t> bytes) override;
    DeviceStatus flush_output() override;

    // The error of the first write to standard output that failed; 0 while none has.
    int output_error() const { return output_error_; }

  private:
    DeviceStatus gather(std::span<const uint8_t> bytes);
    DeviceStatus write_now(std::span<const uint8_t> bytes);
    // Reads more when everything read has been taken; false at the end.
    bool fill_input();

    ConsoleRule rule_ = ConsoleRule::terminal;
    Recode recode_;
    static constexpr std::size_t input_buffer_bytes = 4096;
    std::array<uint8_t, input_buffer_bytes> input_{};
    std::size_t input_pos_ = 0;
    std::size_t input_len_ = 0;
    bool input_ended_ = false;

    static constexpr std::size_t output_buffer_bytes = 64 * 1024;
    std::vector<uint8_t> output_;  // kept back, at most output_buffer_bytes
    // A flush before a read failed: its status goes with the next write or flush.
    DeviceStatus unreported_ = DeviceStatus::ok;
    int output_error_ = 0;
};

// The program's exit status once everything is given back: output that standard output
// refused is named on standard error (not for a reader that went away), and the run failed.
int status_after_output(const PosixStreams& streams, int program_status);

}  // namespace kax
