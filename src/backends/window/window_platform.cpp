#include "backends/window/window_platform.hpp"

#include <SDL.h>

#include <string>
#include <system_error>
#include <utility>

#include "platform/posix/report_line.hpp"

namespace kax {

namespace {

using Clock = std::chrono::steady_clock;

// The bell's times: the steady clock's own, in microseconds.
std::chrono::microseconds bell_clock(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch());
}

Clock::time_point bell_time_point(std::chrono::microseconds t) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(t));
}

}  // namespace

WindowPlatform::WindowPlatform(const VgaFont& font, SdlVideo& video, WindowSignals& signals,
                               KeyRoute& route, ToneDevice& tone)
    : video_(video),
      signals_(signals),
      route_(route),
      tone_(tone),
      keys_(video, [this](std::span<const KeyOutput> keys) { deliver(keys); }),
      picture_(font, video),
      ending_(tone) {}

WindowPlatform::~WindowPlatform() {
    story_.join();
    stop_event_sources();
}

// --- The story's side ---------------------------------------------------------------------

void WindowPlatform::present(const ScreenPicture& picture) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        presented_ = picture;
        first = !std::exchange(picture_waiting_, true);
    }
    if (first) wake(Wake::present);  // one wake-up however many presents come before it
}

// A bell rung while one sounds adds nothing (platform/bell_tone). The core has waited for a
// tune to end. Only the story's thread rings the bell. The device may take a while to open, so the
// tone starts outside the lock, and the SDL loop draws and takes keys meanwhile; the bell is
// held aside until its tone has started, so that the loop cannot end it first.
void WindowPlatform::beep() {
    BellTone ringing;
    {
        std::lock_guard lock(mutex_);
        if (!ring_bell(bell_, bell_clock(Clock::now()))) return;
        ringing = std::exchange(bell_, BellTone{});
    }
    tone_.tone_start(bell_hz);
    {
        std::lock_guard lock(mutex_);
        bell_ = ringing;
    }
    wake(Wake::look_again);  // the loop's deadline changed
}

void WindowPlatform::music_clock_start() {
    bool silence = false;
    {
        std::lock_guard lock(mutex_);
        const std::chrono::microseconds now = bell_clock(Clock::now());
        // A bell whose end the loop has not come to yet is silenced too.
        silence = bell_ends(bell_, now) || bell_gives_way(bell_, now);
    }
    if (silence) tone_.tone_stop();
    tone_.music_clock_start();
}

void WindowPlatform::start_event_sources(CoreEvents& events) {
    if (story_in_loop_) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no thread for the story beside the window's events");
    }
    signals_.start([this] { wake(Wake::break_key); },
                   [this](int sig) {
                       ending_.hear(sig);
                       wake(Wake::ending_signal);
                   });
    std::lock_guard lock(mutex_);
    events_ = &events;
    if (closed_early_) events.close_request();
}

// Once it returns, nothing reaches the core: a delivery holds the mutex throughout.
void WindowPlatform::stop_event_sources() {
    signals_.stop();
    std::lock_guard lock(mutex_);
    events_ = nullptr;
}

void WindowPlatform::keep_report(std::string_view line) {
    report_line(line);
}

// --- The SDL loop -------------------------------------------------------------------------

int WindowPlatform::run(Platform& platform, const std::function<int(Platform&)>& story) {
    if (!story_.start(platform, story, [this] { wake(Wake::story_ended); })) {
        story_in_loop_ = true;
        return story(platform);
    }
    for (bool running = true; running;) {
        running = take_events(next_deadline(), [this](const SDL_Event& e) { return handle(e); });
        keys_.end_of_batch();
        const Clock::time_point now = Clock::now();
        end_bell_when_due(now);
        ending_.end_now_when_overdue(now);
        picture_.draw_when_needed(now);
    }
    return ending_.exit_status(story_.join());
}

bool WindowPlatform::handle(const SDL_Event& event) {
    if (const std::optional<Wake> why = wakes_.wake_of(event)) {
        switch (*why) {
            case Wake::present:
                take_picture();
                break;
            case Wake::break_key:
                keys_.deliver_break();
                break;
            case Wake::ending_signal:
                // The signal ends the program as the close button does, with its status.
                if (ending_.begin(Clock::now())) request_close();
                break;
            case Wake::story_ended:
                return false;
            case Wake::look_again:
                break;
        }
        return true;
    }
    switch (event.type) {
        case SDL_QUIT:
            request_close();
            return true;
        case SDL_WINDOWEVENT:
            picture_.window_event(event.window);
            break;
        case SDL_MOUSEMOTION:
            video_.show_pointer(true);
            break;
        case SDL_KEYDOWN:
            video_.show_pointer(false);
            break;
        default:
            break;
    }
    keys_.take(event);
    return true;
}

void WindowPlatform::take_picture() {
    std::lock_guard lock(mutex_);
    if (!picture_waiting_) return;
    picture_waiting_ = false;
    picture_.take(presented_);
}

void WindowPlatform::deliver(std::span<const KeyOutput> keys) {
    std::lock_guard lock(mutex_);
    if (events_ == nullptr) return;
    for (const KeyOutput& k : keys) route_.deliver(k.event, k.stroke);
}

void WindowPlatform::request_close() {
    std::lock_guard lock(mutex_);
    if (events_ == nullptr) {
        closed_early_ = true;
        return;
    }
    events_->close_request();
    route_.wake();
}

void WindowPlatform::end_bell_when_due(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (bell_ends(bell_, bell_clock(now))) tone_.tone_stop();
}

// The next blink phase while anything blinks in a window that shows, the bell's end, and
// the bound of an ending signal; none: sleep until an event comes.
std::optional<Clock::time_point> WindowPlatform::next_deadline() const {
    std::optional<Clock::time_point> deadline = ending_.deadline();
    const auto sooner = [&deadline](Clock::time_point t) {
        if (!deadline || t < *deadline) deadline = t;
    };
    if (const std::optional<Clock::time_point> drawing = picture_.next_deadline(Clock::now())) {
        sooner(*drawing);
    }
    std::lock_guard lock(mutex_);
    if (bell_.ends) sooner(bell_time_point(*bell_.ends));
    return deadline;
}

}  // namespace kax
