#include "backends/window/window_platform.hpp"

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "backends/window/x11_desktop.hpp"
#include "platform/posix/report_line.hpp"

namespace kax {

namespace {

using Clock = std::chrono::steady_clock;

// After an ending signal the story ends at its next wait; one that waits on something else
// (a pipe that sends nothing) is not waited for longer than this.
constexpr auto signal_ending_bound = std::chrono::seconds(2);
// How soon to look again whether the window manager has given the window its new size.
constexpr auto resize_retry = std::chrono::milliseconds(15);

// The bell's times: the steady clock's own, in microseconds.
std::chrono::microseconds bell_clock(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch());
}

Clock::time_point bell_time_point(std::chrono::microseconds t) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(t));
}

int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

WindowPlatform::WindowPlatform(const VgaFont& font, SdlVideo& video, WindowSignals& signals,
                               KeyRoute& route, ToneDevice& tone)
    : font_(font),
      video_(video),
      signals_(signals),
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
                       ending_signal_ = sig;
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

void WindowPlatform::wake(Wake why) {
    SDL_Event event{};
    event.type = wake_event_;
    event.user.code = static_cast<int32_t>(why);
    SDL_PushEvent(&event);
}

int WindowPlatform::run(Platform& platform, const std::function<int(Platform&)>& story) {
    try {
        story_ = std::thread([this, &platform, &story] {
            // Named for what it runs, apart from the SDL loop's thread (top -H, a debugger).
            pthread_setname_np(pthread_self(), story_thread_name);
            try {
                status_ = story(platform);
            } catch (const std::bad_alloc&) {
                // Not even the report could be made; everything was given back.
                report_line("Out of memory");
                status_ = exit_status_failure;
            }
            wake(Wake::story_ended);
        });
    } catch (const std::exception&) {  // std::system_error, or std::bad_alloc for its state
        story_in_loop_ = true;
        return story(platform);
    }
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
        settle_release();
        flush_into_hold();
        deliver_keys();
        const Clock::time_point now = Clock::now();
        end_bell_when_due(now);
        end_now_when_overdue(now);
        if (needs_drawing(now)) draw(now);
    }
    story_.join();
    return ended_by_signal_ != 0 ? exit_status_base_for_signals + ended_by_signal_ : status_;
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
            case Wake::ending_signal:
                end_on_signal(ending_signal_.load());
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
            handle_window_event(event.window);
            break;
        case SDL_SYSWMEVENT:
            if (event.syswm.msg != nullptr && keyboard_grabbed_away(*event.syswm.msg)) focus_gone();
            return true;
        case SDL_MOUSEMOTION:
            video_.show_pointer(true);
            break;
        case SDL_KEYDOWN:
            video_.show_pointer(false);
            // Alt+Enter is the window's own: its press and repeats go nowhere, and so its
            // release, of a key the pairing never saw go down; the Alt on its way to it
            // neither.
            if (full_screen_key(event)) {
                settle_release();
                flush_into_hold();
                hold_shortcut_taken(shortcut_hold_);
                if (event.key.repeat == 0) video_.toggle_full_screen();
                return true;
            }
            break;
        case SDL_KEYUP:
            // As the focus goes SDL lets go of every key it saw held, before it says the
            // focus went, and so it does for a key let go while a desktop's shortcut held
            // the keyboard (Alt+Tab), a moment before the focus moves: the release of a
            // held modifier counts once the events that came with it are read.
            if (!shortcut_hold_.waiting.empty()) {
                settle_release();
                release_to_settle_ = sdl_key_input(event);
                return true;
            }
            break;
        default:
            break;
    }
    if (const std::optional<SdlKeyInput> input = sdl_key_input(event)) {
        settle_release();
        pair(*input);
    }
    return true;
}

void WindowPlatform::settle_release() {
    if (!release_to_settle_) return;
    if (!video_.has_keyboard_focus()) focus_gone();
    pair(*release_to_settle_);
    release_to_settle_.reset();
}

void WindowPlatform::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            visible_ = false;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            visible_ = true;
            lost_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focus_gone();
            break;
        default:
            break;
    }
}

bool WindowPlatform::full_screen_key(const SDL_Event& event) const {
    const SDL_Scancode key = event.key.keysym.scancode;
    return (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) &&
           (event.key.keysym.mod & KMOD_LALT) != 0;
}

void WindowPlatform::pair(const SdlKeyInput& input) {
    pair_event(pairing_, input, actions_);
    hold_actions();
}

// A key down that waits for its text has none: through the hold with the rest.
void WindowPlatform::flush_into_hold() {
    pair_flush(pairing_, actions_);
    hold_actions();
}

void WindowPlatform::focus_gone() {
    flush_into_hold();
    hold_focus_lost(shortcut_hold_);
}

void WindowPlatform::hold_actions() {
    for (const PcKeyAction& a : actions_) hold_key_action(shortcut_hold_, a, ready_);
    actions_.clear();
}

void WindowPlatform::take_picture() {
    std::lock_guard lock(mutex_);
    if (!picture_waiting_) return;
    picture_waiting_ = false;
    shown_ = presented_;
}

void WindowPlatform::deliver_keys() {
    for (const PcKeyAction& a : ready_) pc_key_outputs(a, outputs_);
    ready_.clear();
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

// The signal ends the program as the close button does, through the common ending, with
// the signal's status.
void WindowPlatform::end_on_signal(int sig) {
    if (ended_by_signal_ != 0 || sig == 0) return;
    ended_by_signal_ = sig;
    end_now_at_ = Clock::now() + signal_ending_bound;
    request_close();
}

// The story did not come to a wait in time: the sound stops, and the window goes with the
// process.
void WindowPlatform::end_now_when_overdue(Clock::time_point now) {
    if (!end_now_at_ || now < *end_now_at_) return;
    tone_.music_clock_stop();
    tone_.tone_stop();
    std::_Exit(exit_status_base_for_signals + ended_by_signal_);
}

void WindowPlatform::end_bell_when_due(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (bell_ends(bell_, bell_clock(now))) tone_.tone_stop();
}

// The next blink phase while anything blinks in a window that shows, the bell's end, and
// the bound of an ending signal; none: sleep until an event comes.
std::optional<Clock::time_point> WindowPlatform::next_deadline() const {
    std::optional<Clock::time_point> deadline = end_now_at_;
    const auto sooner = [&deadline](Clock::time_point t) {
        if (!deadline || t < *deadline) deadline = t;
    };
    if (visible_) {
        // A draw to retry counts only while the window shows: hidden, nothing is drawn, and
        // a retry time gone by would wake the loop at once, again and again.
        if (retry_at_) sooner(*retry_at_);
        if (const std::optional<int64_t> blink =
                next_blink_change(shown_, blink_time(Clock::now()))) {
            sooner(blink_origin_ + std::chrono::microseconds(*blink));
        }
    }
    std::lock_guard lock(mutex_);
    if (bell_.ends) sooner(bell_time_point(*bell_.ends));
    return deadline;
}

int64_t WindowPlatform::blink_time(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - blink_origin_).count();
}

bool WindowPlatform::needs_drawing(Clock::time_point now) const {
    if (!visible_ || (retry_at_ && now < *retry_at_)) return false;
    if (lost_ || !drawn_once_ || shown_ != drawn_) return true;
    const int64_t t = blink_time(now);
    return next_blink_change(shown_, t).has_value() && blink_phases_at(t) != drawn_phases_;
}

// Only the cells that look different from what was drawn are drawn again.
void WindowPlatform::draw(Clock::time_point now) {
    const BlinkPhases phases = blink_phases_at(blink_time(now));
    const CellArea changed =
        drawn_once_ ? changed_cells(drawn_, drawn_phases_, shown_, phases) : whole_screen;
    rasterise_area(shown_, font_, phases, changed, pixels_);
    try {
        if (!video_.draw(pixels_, changed, shown_.border, lost_)) {
            drawn_once_ = false;  // all of it once the window has its size
            lost_ = true;
            retry_at_ = now + resize_retry;
            return;
        }
    } catch (const std::bad_alloc&) {
        drawn_once_ = false;  // drawn again whole at the next turn
        lost_ = true;
        return;
    }
    drawn_ = shown_;
    drawn_phases_ = phases;
    drawn_once_ = true;
    lost_ = false;
    retry_at_.reset();
}

}  // namespace kax
