#pragma once
// The window back end of kax-window: display and keyboard in an SDL2 window, the bell on the
// tone device it is given, its keys to the route it is given. The story runs on a thread of its
// own; the main thread runs the SDL loop, which sleeps until an event comes or a blink phase is
// due. A present copies the picture under the mutex and wakes the loop with a registered event.
// Put together from the loop's wakes, the key path, the picture and the ending by a signal.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "backends/window/sdl_loop.hpp"
#include "backends/window/sdl_video.hpp"
#include "backends/window/signal_ending.hpp"
#include "backends/window/story_thread.hpp"
#include "backends/window/window_keys.hpp"
#include "backends/window/window_picture.hpp"
#include "backends/window/window_signals.hpp"
#include "platform/bell_tone.hpp"
#include "platform/key_route.hpp"
#include "platform/pc_bell.hpp"
#include "platform/platform.hpp"
#include "platform/psf_font.hpp"

union SDL_Event;

namespace kax {

class WindowPlatform final : public Display,
                             public Bell,
                             public Keyboard,
                             public ToneDevice,
                             public Process {
  public:
    WindowPlatform(const VgaFont& font, SdlVideo& video, WindowSignals& signals, KeyRoute& route,
                   ToneDevice& tone);
    ~WindowPlatform() override;
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    // Runs the story on a thread of its own with the platform (this back end's parts among
    // it) and the SDL loop on this one, until the story's thread has ended; returns the
    // story's status, or 128 + n after an ending signal n. Where no thread can be had for the
    // story, it runs here, and its start-up reports that its hooks cannot be installed.
    int run(Platform& platform, const std::function<int(Platform&)>& story);

  private:
    using Wake = LoopWakes::Wake;

    // Display
    StartCursor start_cursor() override { return StartCursor{}; }
    void present(const ScreenPicture& picture) override;
    // Bell
    void beep() override;
    // Bells in a row are one: each later one would come while the first still sounds.
    void beep_times(uint64_t count) override {
        if (count > 0) beep();
    }
    // Keyboard: the window's, whatever the standard streams are
    bool attached() const override { return true; }
    // ToneDevice: the one given, with the bell given way to a tune
    void tone_start(double hz) override { tone_.tone_start(hz); }
    void tone_stop() override { tone_.tone_stop(); }
    void music_clock_start() override;
    void music_clock_stop() override { tone_.music_clock_stop(); }
    // Process: a window takes nothing over; the break check is SIGINT, heard from the hooks on
    void take_over() override {}
    void hand_back() override {}
    void start_event_sources(CoreEvents& events) override;
    void stop_event_sources() override;
    MemoryAnswer request_memory(std::size_t) override { return MemoryAnswer::granted; }
    // The window closes with the program: the report's line goes to standard error too.
    void keep_report(std::string_view line) override;

    // The SDL loop, main thread only.
    void wake(Wake why) { wakes_.wake(why); }
    bool handle(const SDL_Event& event);  // false once the story has ended
    void take_picture();
    void deliver(std::span<const KeyOutput> keys);
    void request_close();
    void end_bell_when_due(std::chrono::steady_clock::time_point now);
    std::optional<std::chrono::steady_clock::time_point> next_deadline() const;

    SdlVideo& video_;
    WindowSignals& signals_;
    KeyRoute& route_;
    ToneDevice& tone_;
    const LoopWakes wakes_;

    // Shared between the story's thread and the SDL loop, under mutex_.
    mutable std::mutex mutex_;
    ScreenPicture presented_;
    bool picture_waiting_ = false;  // presented_ is newer than what the loop took
    CoreEvents* events_ = nullptr;  // while the hooks are installed
    bool closed_early_ = false;     // the close button came before the hooks
    BellTone bell_;
    bool story_in_loop_ = false;  // the story runs on the loop's own thread: no hooks

    // The SDL loop's own.
    WindowKeys keys_;
    WindowPicture picture_;
    SignalEnding ending_;  // its signal heard on the signals' thread
    StoryThread story_;
};

}  // namespace kax
