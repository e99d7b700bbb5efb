#pragma once
// What every program on this system shares: the waiter with its system clock, the tone
// device with its music clock, standard streams and the printer, and the routing of the
// event sources to the core. A back end adds its display, bell, keyboard and process; the
// host starts its own event sources before the back end's and stops them after.
#include <atomic>
#include <optional>

#include "backends/audio/audio_tone.hpp"
#include "backends/posix/posix_printer.hpp"
#include "backends/posix/posix_streams.hpp"
#include "platform/key_route.hpp"
#include "platform/platform.hpp"
#include "platform/posix/event_waiter.hpp"

namespace kax {

// What both programs make of the process first thing, before anything is opened:
// - a closed standard stream is opened on /dev/null, so that no descriptor the program makes
//   later (the terminal, a pipe) lands on it and is taken for that stream: a closed standard
//   input or output counts as redirected to nothing;
// - SIGPIPE is ignored: a write to a pipe whose reader has gone is a plain refusal.
// When /dev/null cannot be had, one line went to standard error and the program ends with
// the status returned.
std::optional<int> prepare_process();

class Host final : public KeyRoute, Process {
  public:
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The back end's own parts with the host's; the process is the back end's with the
    // host's event sources around it.
    Platform platform(Display& display, Bell& bell, Keyboard& keyboard, Process& process);

    // From now on system ticks, music ticks and delivered keys go to these events; the tone
    // device starts opening its sound device. A thread that cannot be started throws
    // std::system_error, and nothing is connected.
    void connect(CoreEvents& events);
    // Stops the music clock and closes the sound device (their threads joined, but a sound
    // library that does not answer is not waited for); nothing more goes to the events.
    void disconnect();

    // KeyRoute: from the back end's keyboard thread to the core, then the story's thread is
    // woken.
    void deliver(const KeyEvent& event, const std::optional<Keystroke>& stroke) override;
    void wake() override { waiter_.notify(); }

    // The back end's event sources stopped, then the host's: nothing reaches the core after.
    // The core calls it as it ends; the program's host once more before the back end goes.
    void stop_event_sources() override;

    // The program's exit status, to be called once the back end has given everything back:
    // status_after_output() of the streams.
    int exit_status(int program_status) const;

    EventWaiter& waiter() { return waiter_; }
    ToneDevice& tone() { return tone_; }
    PosixStreams& streams() { return streams_; }

  private:
    // Process: the back end's, with connect() before its event sources start and
    // disconnect() after they stop.
    void take_over() override { backend_->take_over(); }
    void hand_back() override { backend_->hand_back(); }
    void start_event_sources(CoreEvents& events) override;
    MemoryAnswer request_memory(std::size_t bytes) override {
        return backend_->request_memory(bytes);
    }
    void keep_report(std::string_view line) override { backend_->keep_report(line); }

    EventWaiter waiter_;
    AudioTone tone_;  // wakes the waiter, so declared after it
    PosixStreams streams_;
    PosixPrinter printer_;
    std::atomic<CoreEvents*> events_{nullptr};
    Process* backend_ = nullptr;  // set by platform()
};

}  // namespace kax
