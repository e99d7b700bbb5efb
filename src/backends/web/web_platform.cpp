#include "backends/web/web_platform.hpp"

#include <emscripten.h>

#include "platform/square_wave.hpp"

namespace kax {

namespace {

// The page's scripts (web/kax-*.js) do the browser's side of each of these.
// clang-format off
EM_JS(void, page_request_frame, (), { Module.kaxPage.requestFrame(); });
EM_JS(void, page_set_timer, (double at), { Module.kaxPage.setTimer(at); });
EM_JS(void, page_sound, (double origin, double sample, const float* lead, int lead_length,
                         const float* loop, int loop_length), {
    Module.kaxPage.sound(origin, sample, lead, lead_length, loop, loop_length);
});
EM_JS(void, page_silence, (double origin, double sample), {
    Module.kaxPage.silence(origin, sample);
});
EM_ASYNC_JS(void, page_wait, (), { await Module.kaxPage.waitForEvent(); });
EM_JS(void, page_wake, (), { Module.kaxPage.wake(); });
// clang-format on

int64_t page_now() {
    // From milliseconds to whole microseconds: 1.5 becomes 1500.
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

// Samples of a tone from `first` on, as the page's audio takes them: floats, a 16-bit sample s
// as s / 32768 (as the audio device's library makes them for a float output).
void make_samples(std::vector<float>& out, double hz, uint64_t first, uint64_t count) {
    out.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(tone_sample(hz, first + i)) / 32768.0f;
    }
}

}  // namespace

WebPlatform::WebPlatform() : platform_{*this, *this, *this, *this, *this, *this, *this, *this} {}

template <typename Make>
void WebPlatform::deliver(int64_t time, Make make) {
    catch_up_to(time);
    outputs_.clear();
    make(outputs_);
    for (const KeyOutput& o : outputs_) {
        if (events_ != nullptr) events_->key_event(o.event, o.stroke);
    }
    page_wake();
}

bool WebPlatform::key(const BrowserKeyInput& input, int64_t time) {
    bool taken = true;
    deliver(time, [&](std::vector<KeyOutput>& out) {
        taken = browser_key_outputs(keyboard_, input, out);
    });
    return taken;
}

void WebPlatform::text(TextEdit edit, std::string_view text, int64_t time) {
    deliver(time,
            [&](std::vector<KeyOutput>& out) { text_input_outputs(keyboard_, edit, text, out); });
}

void WebPlatform::tap(int64_t time) {
    deliver(time, tap_outputs);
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

// The bell's samples are the whole of its tone: it ends by itself, at the bell's end.
void WebPlatform::beep() {
    const int64_t now = page_now();
    if (!ring_bell(bell_, std::chrono::microseconds(now))) return;
    make_samples(lead_, bell_hz, 0, bell_samples);
    sound({now, 0}, 0);
}

// Where a tone changes: within a tune at its music tick's first sample, otherwise now.
WebPlatform::ToneTime WebPlatform::tone_time() const {
    if (!clock_.music_running) return {page_now(), 0};
    return {clock_.music_origin, music_tick_sample(clock_.music_delivered, audio_sample_rate)};
}

void WebPlatform::sound(ToneTime at, std::size_t loop_length) {
    page_sound(static_cast<double>(at.origin), static_cast<double>(at.sample), lead_.data(),
               static_cast<int>(lead_.size()), loop_.data(), static_cast<int>(loop_length));
}

// A tone that sounds until told otherwise: its first sample, then the samples its wave comes
// round with, again and again. A pitch with no period (none a tune plays) repeats its first
// second.
void WebPlatform::retune(double hz) {
    if (!set_pitch(wave_, hz)) return;
    const ToneTime at = tone_time();
    if (hz <= 0.0) {
        page_silence(static_cast<double>(at.origin), static_cast<double>(at.sample));
        return;
    }
    const uint64_t period = tone_period(hz);
    make_samples(lead_, hz, 0, 1);
    make_samples(loop_, hz, 1, period != 0 ? period : audio_sample_rate);
    sound(at, loop_.size());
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

void WebPlatform::tone_start(double hz) {
    retune(hz);
}

void WebPlatform::tone_stop() {
    retune(0.0);
}

void WebPlatform::music_clock_start() {
    const int64_t now = page_now();
    catch_up_to(now);
    // Started from inside a music tick: from that tick's time.
    start_music_clock(clock_, catching_up_ ? clock_.caught_up_to : now);
    if (bell_gives_way(bell_, std::chrono::microseconds(clock_.music_origin))) {
        page_silence(static_cast<double>(clock_.music_origin), 0.0);
    }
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
