/*
 * Runs the program's time, input and output on the page's one thread by handing work to the page's
 * script. Nothing ticks by itself: keys, timers and waits each call catch_up_to, which delivers
 * the ticks now due to the installed hooks. The waiting calls loop over catching up, testing their
 * condition and sleeping in wait until the script wakes them. clock_ and events_ are shared by all
 * of these paths.
 */
#include "backends/web/web_platform.hpp"

#include <emscripten.h>

#include "platform/pc_bell.hpp"

namespace kax {

namespace {

// The page's script (web/kax-page.js) does the browser's side of each of these.
// clang-format off
EM_JS(void, page_request_frame, (), { Module.kaxPage.requestFrame(); });
EM_JS(void, page_set_timer, (double at), { Module.kaxPage.setTimer(at); });
EM_JS(void, page_tone_start, (double tick, double hz), { Module.kaxPage.toneStart(tick, hz); });
EM_JS(void, page_tone_stop, (double tick), { Module.kaxPage.toneStop(tick); });
EM_JS(void, page_music_start, (double origin), { Module.kaxPage.musicStart(origin); });
EM_JS(void, page_bell, (double hz, double seconds), { Module.kaxPage.bell(hz, seconds); });
EM_ASYNC_JS(void, page_wait, (), { await Module.kaxPage.waitForEvent(); });
EM_JS(void, page_wake, (), { Module.kaxPage.wake(); });
// clang-format on

int64_t page_now() {
    // From milliseconds to whole microseconds: 1.5 becomes 1500.
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

constexpr double bell_seconds = std::chrono::duration<double>(bell_length).count();

}  // namespace

WebPlatform::WebPlatform() : platform_{*this, *this, *this, *this, *this, *this, *this, *this} {}

void WebPlatform::key(const BrowserKeyInput& input, int64_t time) {
    catch_up_to(time);
    outputs_.clear();
    browser_key_outputs(keyboard_, input, outputs_);
    for (const KeyOutput& o : outputs_) {
        if (events_ != nullptr) events_->key_event(o.event, o.stroke);
    }
    // Wakes the waiting story even if the key gave no output, since the ticks just delivered may
    // have met its condition.
    page_wake();
}

void WebPlatform::timer_fired() {
    catch_up_to(page_now());
    page_wake();
}

void WebPlatform::show(const ScreenPicture& picture) {
    presented_ = picture;
    page_request_frame();
}

void WebPlatform::present(const ScreenPicture& picture) {
    // An unchanged picture asks for no new frame; show, in contrast, always asks for one.
    if (picture == presented_) return;
    show(picture);
}

void WebPlatform::beep() {
    page_bell(bell_hz, bell_seconds);
}

void WebPlatform::catch_up_to(int64_t now) {
    // A hook called during catch_up can come back here, through music_clock_start for one. The
    // flag makes that inner call return at once instead of delivering ticks within a tick.
    if (events_ == nullptr || catching_up_) return;
    catching_up_ = true;
    catch_up(clock_, *events_, now);
    catching_up_ = false;
}

void WebPlatform::wait(std::optional<int64_t> deadline) {
    std::optional<int64_t> due;
    if (events_ != nullptr) due = next_tick_due(clock_, *events_);
    if (deadline && (!due || *deadline < *due)) due = deadline;
    // The earlier of the two times wins: a tick due at 5000 and a deadline of 3000 set the timer
    // to 3000. With neither, -1 is passed and only another event ends the wait.
    page_set_timer(due ? static_cast<double>(*due) : -1.0);
    page_wait();
}

void WebPlatform::block_until(const std::function<bool()>& done) {
    for (;;) {
        // Ticks come before the test because they may be what makes it true. A wake promises
        // nothing, so the test is repeated after each one.
        catch_up_to(page_now());
        if (done()) return;
        wait(std::nullopt);
    }
}

void WebPlatform::sleep_ticks(uint32_t ticks) {
    const int64_t deadline = page_now() + system_tick_time(ticks);
    for (;;) {
        // One reading serves both the catch-up and the test, so the ticks due by the deadline are
        // delivered before returning.
        const int64_t now = page_now();
        catch_up_to(now);
        if (now >= deadline) return;
        wait(deadline);
    }
}

int64_t WebPlatform::tone_tick() const {
    return clock_.music_running ? static_cast<int64_t>(clock_.music_delivered) : -1;
}

void WebPlatform::tone_start(double hz) {
    page_tone_start(static_cast<double>(tone_tick()), hz);
}

void WebPlatform::tone_stop() {
    page_tone_stop(static_cast<double>(tone_tick()));
}

void WebPlatform::music_clock_start() {
    const int64_t now = page_now();
    catch_up_to(now);
    // Started from inside a music tick: from that tick's time.
    start_music_clock(clock_, catching_up_ ? clock_.caught_up_to : now);
    page_music_start(static_cast<double>(clock_.music_origin));
}

void WebPlatform::music_clock_stop() {
    stop_music_clock(clock_);
}

void WebPlatform::stop_event_sources() {
    stop_music_clock(clock_);
    // From here catch_up_to does nothing and key drops its outputs.
    events_ = nullptr;
    page_set_timer(-1.0);
}

}  // namespace kax
