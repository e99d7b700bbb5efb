#pragma once
// The window back end of kax-window: display and keyboard in an SDL2 window, the bell on the
// tone device it is given, its keys to the route it is given. The story runs on a thread of its
// own; the main thread runs the SDL loop, which sleeps until an event comes or a blink phase is
// due. A present copies the picture under the mutex and wakes the loop with a registered event.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "backends/window/key_pairing.hpp"
#include "backends/window/sdl_video.hpp"
#include "backends/window/window_signals.hpp"
#include "platform/bell_tone.hpp"
#include "platform/key_route.hpp"
#include "platform/pc_bell.hpp"
#include "platform/platform.hpp"
#include "platform/psf_font.hpp"
#include "platform/raster.hpp"
#include "platform/shortcut_hold.hpp"

union SDL_Event;
struct SDL_WindowEvent;

namespace kax {

// The name of the thread the story runs on (at most 15 characters, as Linux keeps them).
inline constexpr const char* story_thread_name = "kax-story";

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
    enum class Wake : int32_t { present, break_key, ending_signal, story_ended, look_again };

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
    void wake(Wake why);
    bool handle(const SDL_Event& event);  // false once the story has ended
    void handle_window_event(const SDL_WindowEvent& event);
    bool full_screen_key(const SDL_Event& event) const;
    void pair(const SdlKeyInput& input);
    void hold_actions();
    void flush_into_hold();
    void focus_gone();
    void settle_release();
    void take_picture();
    void deliver_keys();
    void deliver_break();
    void request_close();
    void end_on_signal(int sig);
    void end_now_when_overdue(std::chrono::steady_clock::time_point now);
    void end_bell_when_due(std::chrono::steady_clock::time_point now);
    std::optional<std::chrono::steady_clock::time_point> next_deadline() const;
    int64_t blink_time(std::chrono::steady_clock::time_point t) const;
    bool needs_drawing(std::chrono::steady_clock::time_point now) const;
    void draw(std::chrono::steady_clock::time_point now);

    const VgaFont& font_;
    SdlVideo& video_;
    WindowSignals& signals_;
    KeyRoute& route_;
    ToneDevice& tone_;
    uint32_t wake_event_;  // the registered SDL event type of wake()

    // Shared between the story's thread and the SDL loop, under mutex_.
    mutable std::mutex mutex_;
    ScreenPicture presented_;
    bool picture_waiting_ = false;  // presented_ is newer than what the loop took
    CoreEvents* events_ = nullptr;  // while the hooks are installed
    bool closed_early_ = false;     // the close button came before the hooks
    BellTone bell_;
    bool story_in_loop_ = false;  // the story runs on the loop's own thread: no hooks

    // The SDL loop's own.
    KeyPairing pairing_;
    ShortcutHold shortcut_hold_;
    std::optional<SdlKeyInput> release_to_settle_;  // a held modifier's release, this batch
    std::vector<PcKeyAction> actions_;              // paired, not yet through the hold
    std::vector<PcKeyAction> ready_;                // through the hold, to be delivered
    std::vector<KeyOutput> outputs_;
    ScreenPicture shown_;  // the newest picture presented
    ScreenPicture drawn_;  // what pixels_ and the window show
    BlinkPhases drawn_phases_;
    bool drawn_once_ = false;
    bool visible_ = true;  // not minimised or hidden: only then is anything drawn
    bool lost_ = false;    // the window system lost what the window showed
    std::optional<std::chrono::steady_clock::time_point> retry_at_;  // the window's size lags
    std::vector<uint32_t> pixels_;
    const std::chrono::steady_clock::time_point blink_origin_;
    std::atomic<int> ending_signal_{0};  // from the signals' thread: the loop acts on it
    int ended_by_signal_ = 0;
    std::optional<std::chrono::steady_clock::time_point> end_now_at_;
    std::thread story_;
    int status_ = 0;
};

}  // namespace kax
