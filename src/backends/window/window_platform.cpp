#include "backends/window/window_platform.hpp"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "platform/pc_clock.hpp"

namespace kax {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double bell_hz = static_cast<double>(pc_input_clock_hz) / bell_divisor;

int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

bool redraws_window(const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            return true;
        default:
            return false;
    }
}

}  // namespace

WindowPlatform::WindowPlatform(const VgaFont& font, SdlVideo& video, BreakSignal& break_signal,
                               KeyRoute& route, ToneDevice& tone)
    : font_(font),
      video_(video),
      break_signal_(break_signal),
      route_(route),
      tone_(tone),
      wake_event_(SDL_RegisterEvents(1)),
      pixels_(raster_pixels),
      blink_origin_(Clock::now()) {}

WindowPlatform::~WindowPlatform() {
    if (story_.joinable()) story_.join();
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

// A bell asked for while one sounds adds nothing. The core has waited for a tune to end.
void WindowPlatform::beep() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (bell_ends_ && now < *bell_ends_) return;
    bell_ends_ = now + bell_length;
    tone_.tone_start(bell_hz);
    wake(Wake::look_again);  // the loop's deadline changed
}

void WindowPlatform::music_clock_start() {
    {
        std::lock_guard lock(mutex_);
        bell_ends_.reset();  // the tune's tones take the device over
    }
    tone_.music_clock_start();
}

void WindowPlatform::start_event_sources(CoreEvents& events) {
    {
        std::lock_guard lock(mutex_);
        events_ = &events;
        if (closed_early_) events.close_request();
    }
    break_signal_.start([this] { wake(Wake::break_key); });
}

// Once it returns, nothing reaches the core: a delivery holds the mutex throughout.
void WindowPlatform::stop_event_sources() {
    break_signal_.stop();
    {
        std::lock_guard lock(mutex_);
        if (events_ == nullptr) return;
        events_ = nullptr;
    }
}

// --- The SDL loop -------------------------------------------------------------------------

void WindowPlatform::wake(Wake why) {
    SDL_Event event{};
    event.type = wake_event_;
    event.user.code = static_cast<int32_t>(why);
    SDL_PushEvent(&event);
}

int WindowPlatform::run(Platform& platform, const std::function<int(Platform&)>& story) {
    story_ = std::thread([this, &platform, &story] {
        status_ = story(platform);
        wake(Wake::story_ended);
    });
    for (bool running = true; running;) {
        const std::optional<Clock::time_point> deadline = next_deadline();
        SDL_Event event{};
        const int got = deadline ? SDL_WaitEventTimeout(&event, milliseconds_until(*deadline))
                                 : SDL_WaitEvent(&event);
        // Drained whole before pairing is flushed: a key down and its text come together.
        if (got != 0) {
            do {
                running = handle(event) && running;
            } while (SDL_PollEvent(&event) != 0);
        }
        pair_flush(pairing_, actions_);
        deliver_keys();
        const Clock::time_point now = Clock::now();
        end_bell_when_due(now);
        if (needs_drawing(now)) draw(now);
    }
    story_.join();
    return status_;
}

bool WindowPlatform::handle(const SDL_Event& event) {
    if (event.type == wake_event_) {
        switch (static_cast<Wake>(event.user.code)) {
            case Wake::present:
                take_picture();
                break;
            case Wake::break_key:
                deliver_break();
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
            if (redraws_window(event.window)) redraw_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            redraw_ = true;
            break;
        case SDL_KEYDOWN:
            // Alt+Enter is the window's own: its press and repeats go nowhere, and so its
            // release, of a key the pairing never saw go down.
            if (full_screen_key(event)) {
                if (event.key.repeat == 0) video_.toggle_full_screen();
                return true;
            }
            break;
        default:
            break;
    }
    if (const std::optional<SdlKeyInput> input = sdl_key_input(event)) {
        pair_event(pairing_, *input, actions_);
    }
    return true;
}

bool WindowPlatform::full_screen_key(const SDL_Event& event) const {
    const SDL_Scancode key = event.key.keysym.scancode;
    return (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) &&
           (event.key.keysym.mod & KMOD_LALT) != 0;
}

void WindowPlatform::take_picture() {
    std::lock_guard lock(mutex_);
    if (!picture_waiting_) return;
    picture_waiting_ = false;
    if (presented_ != shown_) redraw_ = true;
    shown_ = presented_;
}

void WindowPlatform::deliver_keys() {
    for (const PcKeyAction& a : actions_) pc_key_outputs(a, outputs_);
    actions_.clear();
    if (outputs_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        if (events_ != nullptr) {
            for (const KeyOutput& k : outputs_) route_.deliver(k.event, k.stroke);
        }
    }
    outputs_.clear();
}

void WindowPlatform::deliver_break() {
    deliver_keys();  // the keys before it first
    outputs_.push_back(break_request_key());
    deliver_keys();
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
    if (!bell_ends_ || now < *bell_ends_) return;
    bell_ends_.reset();
    tone_.tone_stop();
}

// The next blink phase while anything blinks, and the bell's end; none: sleep until an
// event comes.
std::optional<Clock::time_point> WindowPlatform::next_deadline() const {
    std::optional<Clock::time_point> deadline;
    if (const std::optional<int64_t> blink = next_blink_change(shown_, blink_time(Clock::now()))) {
        deadline = blink_origin_ + std::chrono::microseconds(*blink);
    }
    std::lock_guard lock(mutex_);
    if (bell_ends_ && (!deadline || *bell_ends_ < *deadline)) deadline = bell_ends_;
    return deadline;
}

int64_t WindowPlatform::blink_time(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - blink_origin_).count();
}

bool WindowPlatform::needs_drawing(Clock::time_point now) const {
    if (redraw_) return true;
    const int64_t t = blink_time(now);
    return next_blink_change(shown_, t).has_value() && blink_phases_at(t) != drawn_phases_;
}

void WindowPlatform::draw(Clock::time_point now) {
    drawn_phases_ = blink_phases_at(blink_time(now));
    rasterise(shown_, font_, drawn_phases_, pixels_);
    video_.draw(pixels_, shown_.border);
    redraw_ = false;
}

}  // namespace kax
