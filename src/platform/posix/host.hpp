#pragma once
// What every back end on this system shares: the waiter with its system clock, the tone
// device with its music clock, standard streams and the printer, and the routing of the
// event sources to the core. A back end adds its display, bell, keyboard and process.
#include <atomic>
#include <optional>

#include "platform/audio/audio_tone.hpp"
#include "platform/platform.hpp"
#include "platform/posix/event_waiter.hpp"
#include "platform/posix/posix_printer.hpp"
#include "platform/posix/posix_streams.hpp"

namespace kax {

class Host {
  public:
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The back end's own parts with the host's.
    Platform platform(Display& display, Bell& bell, Keyboard& keyboard, Process& process);

    // From now on system ticks, music ticks and delivered keys go to these events; the tone
    // device starts opening its sound device. A thread that cannot be started throws
    // std::system_error, and nothing is connected.
    void connect(CoreEvents& events);
    // Stops the music clock and closes the sound device (their threads joined); nothing more
    // goes to the events.
    void disconnect();
    // A key event from the back end's keyboard thread: to the core, then the story's
    // thread is woken.
    void deliver(const KeyEvent& event, const std::optional<Keystroke>& stroke);

    // The program's exit status, to be called once the back end has given everything back:
    // status_after_output() of the streams.
    int exit_status(int program_status) const;

    EventWaiter& waiter() { return waiter_; }
    AudioTone& tone() { return tone_; }
    PosixStreams& streams() { return streams_; }

  private:
    EventWaiter waiter_;
    AudioTone tone_;  // wakes the waiter, so declared after it
    PosixStreams streams_;
    PosixPrinter printer_;
    std::atomic<CoreEvents*> events_{nullptr};
};

}  // namespace kax
