#pragma once
// The browser page's back end: every platform interface on one thread, the page's. The story
// runs on it too: a wait unwinds to the browser (Asyncify) and resumes when a key, a tick or
// a present has come, so the page sleeps while the game waits. Keys and timers arrive from
// the page's scripts (web/kax-*.js), the picture leaves on its canvas, and the tones, their
// samples made here, go to its Web Audio graph, which places them at their samples.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "backends/web/browser_keys.hpp"
#include "backends/web/page_clock.hpp"
#include "backends/web/text_input.hpp"
#include "platform/bell_tone.hpp"
#include "platform/platform.hpp"
#include "platform/square_wave.hpp"

namespace kax {

class WebPlatform final : Display, Bell, Keyboard, Waiter, ToneDevice, Streams, Printer, Process {
  public:
    WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    Platform& platform() { return platform_; }

    // From the page's script, between the story's waits (times in microseconds of the page's
    // clock). A key event, delivered after the ticks due before it; false when it is left to
    // the browser (take_browser_key).
    bool key(const BrowserKeyInput& input, int64_t time);
    // An edit of the page's answer element (text_input), all its keys before the story goes on.
    void text(TextEdit edit, std::string_view text, int64_t time);
    // A tap on a touch screen (text_input).
    void tap(int64_t time);
    // The timer the platform asked for has fired: the ticks due are delivered.
    void timer_fired();
    // What to show before the story presents anything (the start screen).
    void show(const ScreenPicture& picture);

    // The picture shown, in any of its blink phases.
    const ScreenPicture& picture() const { return presented_; }
    int held_keys() const { return static_cast<int>(keyboard_.pressed.size()); }

  private:
    // Display
    StartCursor start_cursor() override { return StartCursor{}; }
    void present(const ScreenPicture& picture) override;
    // Bell
    void beep() override;
    // Keyboard: the page's
    bool attached() const override { return true; }
    // Waiter
    void block_until(const std::function<bool()>& done) override;
    void sleep_ticks(uint32_t ticks) override;
    // ToneDevice
    void tone_start(double hz) override;
    void tone_stop() override;
    void music_clock_start() override;
    void music_clock_stop() override;
    // Streams: both the console, there is no redirection in a page
    bool input_is_console() override { return true; }
    bool output_is_console() override { return true; }
    std::optional<uint8_t> read_input() override { return std::nullopt; }
    DeviceStatus write_output(std::span<const uint8_t>) override { return DeviceStatus::ok; }
    DeviceStatus flush_output() override { return DeviceStatus::ok; }
    // Printer: a page has no printer device
    DeviceStatus write(std::span<const uint8_t>) override { return DeviceStatus::not_ready; }
    // Process: the page takes nothing over
    void take_over() override {}
    void hand_back() override {}
    void start_event_sources(CoreEvents& events) override { events_ = &events; }
    void stop_event_sources() override;
    MemoryAnswer request_memory(std::size_t) override { return MemoryAnswer::granted; }

    void catch_up_to(int64_t now);
    // The ticks due before a time, then the key outputs `make` gives, then the story may go
    // on.
    template <typename Make>
    void deliver(int64_t time, Make make);
    // Sleeps until something may have changed: a key, or the timer at the next tick due (or
    // at the deadline, if sooner).
    void wait(std::optional<int64_t> deadline);
    // When a tone starts or stops: a sample counted from a time on the page's clock.
    struct ToneTime {
        int64_t origin = 0;  // microseconds
        int64_t sample = 0;
    };
    ToneTime tone_time() const;
    // The tone device's pitch changes (0: silence).
    void retune(double hz);
    // The page sounds lead_, then the first loop_length samples of loop_ again and again
    // (none: the lead alone), from `at` on, in place of what it sounded.
    void sound(ToneTime at, std::size_t loop_length);

    Platform platform_;
    CoreEvents* events_ = nullptr;  // while the hooks are installed
    PageClock clock_;
    bool catching_up_ = false;
    BrowserKeyboard keyboard_;
    std::vector<KeyOutput> outputs_;
    ScreenPicture presented_;
    SquareWave wave_;  // the pitch the page sounds
    BellTone bell_;
    std::vector<float> lead_, loop_;  // the samples of the tone being placed
};

}  // namespace kax
