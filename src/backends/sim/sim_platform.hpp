#pragma once
// The deterministic platform the tests run on: virtual time, scripted key events, and a
// record of everything the core did to the machine. Everything runs on the test's thread.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc_clock.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/platform.hpp"

namespace kax {

// Virtual time is counted in input clock periods of the PC's interval timer.
inline constexpr uint64_t system_ticks(uint64_t n) {
    return n * input_clocks_per_system_tick;
}
inline constexpr uint64_t music_ticks(uint64_t n) {
    return n * input_clocks_per_music_tick;
}

// A wait that no scheduled event can end: the test fails with the screen.
struct BlockedForever : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ToneEvent {
    uint64_t music_tick;  // counted from the start of the music clock; tick 1 is the first
    double hz;            // 0 for tone_stop
    bool operator==(const ToneEvent&) const = default;
};

class SimPlatform final : Display, Bell, Keyboard, Waiter, ToneDevice, Streams, Printer, Process {
  public:
    SimPlatform();
    Platform& platform() { return platform_; }

    // --- Scripting key events at a virtual time ---
    void key_down(uint64_t time, Key key, std::optional<Keystroke> stroke = std::nullopt);
    void key_up(uint64_t time, Key key);
    // Press and release, with the keystroke given.
    void tap(uint64_t time, Key key, std::optional<Keystroke> stroke = std::nullopt);
    // The press and release a terminal's byte stands for, and the keystroke the PC keyboard
    // makes of it (3 is Ctrl+C, 'A' Shift+A); a byte above 0x7F is its code page 437 glyph.
    void tap_char(uint64_t time, uint8_t character);
    // Each byte tapped in turn (13 is Enter, 8 Backspace, 9 Tab, 27 Esc).
    void type(uint64_t time, std::string_view bytes);
    // Ctrl held around a tap; the keystroke is given (Ctrl+C is the character 3).
    void ctrl_tap(uint64_t time, Key key, std::optional<Keystroke> stroke = std::nullopt);
    // What a physical key's action gives the core by the PC keyboard rules, with the
    // modifiers the action says were held (the Pause key is Ctrl+Num Lock in one event).
    void key_action(uint64_t time, const PcKeyAction& action);
    // Key events delivered together, one after another before the core is looked at again,
    // as a back end delivers what one event of its own made (a held modifier's press and the
    // key that settled it); their Ctrl and Alt as given.
    void key_outputs(uint64_t time, std::span<const KeyOutput> outputs);
    // The player closes the window.
    void close_window(uint64_t time);

    // --- Configuration ---
    StartCursor start{};
    bool keyboard_attached = true;
    bool input_console = true;
    bool output_console = true;
    std::string input;  // standard input when it is not the console
    DeviceStatus output_status = DeviceStatus::ok;
    DeviceStatus printer_status = DeviceStatus::ok;
    std::deque<MemoryAnswer> memory_answers;  // the next requests' answers; then granted
    // start_event_sources, or music_clock_start, throws as a thread that cannot be created does.
    bool hooks_fail = false;
    bool music_clock_fails = false;

    // --- What happened ---
    uint64_t now = 0;
    std::vector<ScreenPicture> presents;
    std::vector<uint64_t> present_times;
    std::vector<uint64_t> bells;  // times of the beeps
    std::vector<ToneEvent> tones;
    bool music_running = false;
    std::optional<uint64_t> music_stopped_at;        // music tick
    std::string output;                              // bytes written to standard output
    std::size_t output_flushed = 0;                  // of them, up to the last flush
    std::vector<std::size_t> output_kept_at_blocks;  // bytes not flushed as each block began
    std::string printed;                             // bytes written to the printer
    // What a display of lines was shown, in order: printed bytes, or the answer line's text
    // with its edit position.
    struct LinesShown {
        std::string bytes;
        std::optional<std::size_t> answer_position;
    };
    std::vector<LinesShown> lines_shown;
    bool break_check_on = true;  // the system's own break checking
    bool break_check_saved = false;
    bool hooks_installed = false;
    std::size_t memory_requests = 0;

    const ScreenPicture& screen() const;
    // The last picture presented at or before a time.
    const ScreenPicture& screen_at(uint64_t time) const;
    uint64_t music_tick_now() const;
    // The grid as 25 rows of text (glyphs as UTF-8), for failure messages.
    std::string dump() const;

  private:
    struct Scripted {
        uint64_t time;
        KeyEvent event;
        std::optional<Keystroke> stroke;
        bool close = false;            // not a key: the window's close button
        bool modifiers_given = false;  // its Ctrl and Alt as given, not as the sim holds them
        bool with_next = false;        // the next one is delivered with it
    };

    // Display
    StartCursor start_cursor() override { return start; }
    void present(const ScreenPicture& picture) override {
        presents.push_back(picture);
        present_times.push_back(now);
    }
    void show_lines(std::string_view bytes) override {
        lines_shown.push_back({std::string(bytes), std::nullopt});
    }
    void show_answer(std::string_view text, std::size_t position) override {
        lines_shown.push_back({std::string(text), position});
    }
    // Bell
    void beep() override { bells.push_back(now); }
    // Keyboard
    bool attached() const override { return keyboard_attached; }
    // Waiter
    void block_until(const std::function<bool()>& done) override;
    void sleep_ticks(uint32_t ticks) override;
    // ToneDevice
    void tone_start(double hz) override;
    void tone_stop() override;
    void music_clock_start() override;
    void music_clock_stop() override;
    // Streams
    bool input_is_console() override { return input_console; }
    bool output_is_console() override { return output_console; }
    std::optional<uint8_t> read_input() override;
    DeviceStatus write_output(std::span<const uint8_t> bytes) override;
    DeviceStatus flush_output() override {
        output_flushed = output.size();
        return DeviceStatus::ok;
    }
    // Printer
    DeviceStatus write(std::span<const uint8_t> bytes) override;
    // Process
    void take_over() override {
        break_check_saved = true;
        break_check_on = false;
    }
    void hand_back() override { break_check_on = true; }
    void start_event_sources(CoreEvents& events) override;
    void stop_event_sources() override;
    MemoryAnswer request_memory(std::size_t bytes) override;

    void schedule(const Scripted& scripted);
    void schedule(uint64_t time, const KeyEvent& event, std::optional<Keystroke> stroke,
                  bool close = false);
    // Runs the earliest event no later than the limit; false when there is none.
    bool step(std::optional<uint64_t> limit);
    void deliver(Scripted scripted);

    Platform platform_;
    CoreEvents* events_ = nullptr;
    std::deque<Scripted> script_;  // in time order; equal times in the order given
    bool ctrl_down_ = false;
    bool alt_down_ = false;
    uint64_t music_origin_ = 0;
    uint64_t next_music_tick_ = 0;
    std::size_t input_pos_ = 0;
};

}  // namespace kax
