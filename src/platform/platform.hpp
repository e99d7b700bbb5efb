#pragma once
// What the core asks of the machine: a few small interfaces that each back end fills in.
// The core includes nothing else from platform/.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/display.hpp"
#include "platform/keys.hpp"

namespace kax {

// What the core offers the event sources. Called from their own threads (the terminal
// reader, the SDL loop, the audio callback, a clock thread); each call does only flag
// and queue work and never waits.
class CoreEvents {
  public:
    virtual ~CoreEvents() = default;
    // A key event, with the keystroke the keyboard makes of it if it is passed on.
    virtual void key_event(const KeyEvent& event, const std::optional<Keystroke>& stroke) = 0;
    // True while a timed wait counts system ticks: only then do ticks change anything.
    virtual bool timer_wanted() const = 0;
    // One system timer tick (pc_clock.hpp: about 18.2 Hz).
    virtual void timer_tick() = 0;
    // One music clock tick (pc_clock.hpp: about 582.6 Hz) while the music clock runs.
    virtual void music_tick() = 0;
    // The player closed the program's window: the program ends at its next wait, through
    // the common ending without a closing pause. Sources without a window never call it.
    virtual void close_request() {}
};

class Display {
  public:
    virtual ~Display() = default;
    // Where the display's cursor stands when the program takes it over.
    virtual StartCursor start_cursor() = 0;
    // Shows the picture; the core presents before every block and at the end.
    virtual void present(const ScreenPicture& picture) = 0;
    // A display of lines rather than cells (a plain terminal that a screen reader or a
    // braille line follows) shows the console as the lines it prints: the bytes printed to
    // the grid in the form a redirected standard output gets them (line ends as CR LF) and
    // the reports as they are written, but never the key line or the answer line's editing.
    virtual void show_lines(std::string_view /*cp437*/) {}
    // The answer line as it now stands, after every change of its text or edit position.
    virtual void show_answer(std::string_view /*cp437 text*/, std::size_t /*position*/) {}
};

class Bell {
  public:
    virtual ~Bell() = default;
    virtual void beep() = 0;
    // Beeps in a row, nothing shown between them: where a bell sounds once however many
    // come before the next picture, one beep is the same.
    virtual void beep_times(uint64_t count) {
        for (uint64_t i = 0; i < count; ++i) beep();
    }
};

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // False when there is no keyboard at all (no terminal): a wait without a time
    // limit then ends at once.
    virtual bool attached() const = 0;
};

// The one way the core waits.
class Waiter {
  public:
    virtual ~Waiter() = default;
    // Returns once done() holds. Sleeps until an event source has changed something,
    // then tests again; delivers system ticks while CoreEvents::timer_wanted() holds.
    virtual void block_until(const std::function<bool()>& done) = 0;
    // A fixed pause of whole system ticks; key events still arrive meanwhile.
    virtual void sleep_ticks(uint32_t ticks) = 0;
};

// The tone device and the music clock that drives the tune player.
class ToneDevice {
  public:
    virtual ~ToneDevice() = default;
    virtual void tone_start(double hz) = 0;
    virtual void tone_stop() = 0;
    // Starts the 582.607 Hz clock: CoreEvents::music_tick() on every tick until stopped.
    // Both may be called from inside music_tick(). A clock thread that cannot be started
    // throws std::system_error.
    virtual void music_clock_start() = 0;
    virtual void music_clock_stop() = 0;
};

// The outcome of a write to a device, as the system reports it.
enum class DeviceStatus : uint8_t {
    ok,
    refused,    // refused without a critical error (EPIPE, ENOSPC, ...)
    not_ready,  // no device, or not ready (character device)
    out_of_paper,
    write_fault,
    write_protected,  // or a sharing / permission refusal
    bad_unit,
    disk_not_ready,
    bad_media,
    other_critical,
};

// A set of byte values, indexed by the value.
using ByteSet = std::array<bool, 256>;

// Bytes of standard input read past, and the byte that ended them: nullopt at the end.
struct InputRun {
    uint64_t passed = 0;
    std::optional<uint8_t> next;
};

class Streams {
  public:
    virtual ~Streams() = default;
    virtual bool input_is_console() = 0;
    virtual bool output_is_console() = 0;
    // One byte of standard input; nullopt at its end. Whatever output was kept back is
    // written before the stream is waited on.
    virtual std::optional<uint8_t> read_input() = 0;
    // Reads on while the bytes are in the set, and returns the first that is not. A stream
    // that reads ahead can look through what it holds faster than byte by byte.
    virtual InputRun read_input_past(const ByteSet& passed) {
        InputRun run;
        while ((run.next = read_input()) && passed[*run.next]) ++run.passed;
        return run;
    }
    // Output may be kept back until flush_output(), or until enough has gathered; the
    // status is then that of the writes made so far.
    virtual DeviceStatus write_output(std::span<const uint8_t> bytes) = 0;
    // Writes what was kept back; the status of everything written since the last flush.
    virtual DeviceStatus flush_output() = 0;
};

class Printer {
  public:
    virtual ~Printer() = default;
    virtual DeviceStatus write(std::span<const uint8_t> bytes) = 0;
};

enum class MemoryAnswer : uint8_t { granted, too_little, arena_damaged, refused };

class Process {
  public:
    virtual ~Process() = default;
    // Takes the console over for the program: the system's break-check setting (on a
    // terminal: the tty's signal keys) saved and switched off, with whatever else the back
    // end sets up for the run (on a terminal: raw mode and the keyboard protocol).
    virtual void take_over() = 0;
    // Gives back what take_over took, as it was found: the break-check setting restored.
    virtual void hand_back() = 0;
    // Starts the event sources (keyboard, clocks) and routes them to the core's hooks;
    // stop_event_sources() stops them and joins their threads. A thread that cannot be
    // started throws std::system_error, as std::thread does, and nothing is left started.
    virtual void start_event_sources(CoreEvents& events) = 0;
    virtual void stop_event_sources() = 0;
    // A memory request of the start-up list.
    virtual MemoryAnswer request_memory(std::size_t bytes) = 0;
    // The program ends on a run-time error report (this line of it) that no closing pause
    // holds on the screen: a back end whose screen goes with the program keeps the line where
    // it can still be read. A terminal keeps its last page, and nothing more is needed.
    virtual void keep_report(std::string_view /*line*/) {}
};

// The exit statuses of both programs: success; a failure said in a line (an error ending of
// the story, a start refused, output refused); and a process ended by signal n ends with
// status 128 + n, as a shell reports it.
inline constexpr int exit_status_success = 0;
inline constexpr int exit_status_failure = 1;
inline constexpr int exit_status_base_for_signals = 128;

// One back end: every interface the core needs.
struct Platform {
    Display& display;
    Bell& bell;
    Keyboard& keyboard;
    Waiter& waiter;
    ToneDevice& tone;
    Streams& streams;
    Printer& printer;
    Process& process;
};

}  // namespace kax
