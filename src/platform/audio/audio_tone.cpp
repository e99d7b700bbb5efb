#include "platform/audio/audio_tone.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/pc_clock.hpp"

namespace kax {

namespace {

constexpr unsigned long clock_timer_slack_ns = 1;

constexpr int sample_rate = 48'000;
constexpr uint16_t buffer_samples = 512;  // about 10.7 ms a callback
// A music tick is 48,000 x 2048 / 1,193,180 (about 82.39) samples. The accumulator gains
// pc_input_clock_hz a sample and ticks at each whole multiple of this, so it never drifts.
constexpr uint64_t tick_accumulator_period = sample_rate * input_clocks_per_music_tick;
// Moderate: a square wave is loud for its amplitude.
constexpr double amplitude = 0.2 * 32767.0;

// The residual that band-limits a unit step of a square wave at phase 0 (PolyBLEP).
double poly_blep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

// The time at which music tick `tick` begins, from the clock's start.
std::chrono::nanoseconds music_tick_time(uint64_t tick) {
    const unsigned __int128 ns =
        static_cast<unsigned __int128>(tick) * input_clocks_per_music_tick * 1'000'000'000u;
    return std::chrono::nanoseconds(static_cast<int64_t>(ns / pc_input_clock_hz));
}

// Standard error goes nowhere while it lives: the sound libraries print their complaints
// there (no sound card, the disk driver's banner), and the game says nothing of its sound.
class QuietStderr {
  public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

}  // namespace

AudioTone::AudioTone(std::function<void()> wake) : wake_(std::move(wake)) {
    // SDL's own SIGINT and SIGTERM handlers would only queue a quit event that nobody reads:
    // the program's handlers must see them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no audio at all: the clock thread
    audio_subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = buffer_samples;
    want.callback = &AudioTone::fill_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device's own format if it must.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_subsystem_ = false;
        return;
    }
    // It runs from now on, silent while no tune plays, so a tune starts without delay.
    SDL_PauseAudioDevice(device_, 0);
}

AudioTone::~AudioTone() {
    attach(nullptr);
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioTone::attach(CoreEvents* events) {
    if (events == nullptr) {
        clock_on_ = false;
        join_clock_thread();
        tone_hz_ = 0.0;
    }
    if (device_ != 0) {
        // Holding the device's lock, the callback is not inside music_tick().
        SDL_LockAudioDevice(device_);
        events_ = events;
        SDL_UnlockAudioDevice(device_);
    } else {
        events_ = events;
    }
}

// The pitch sounded is the note frequency F itself, not the PC speaker's
// 1,193,180 / floor(1,193,180 / F): the two differ by under 0.2 %.
void AudioTone::tone_start(double hz) {
    tone_hz_ = hz;
}

void AudioTone::tone_stop() {
    tone_hz_ = 0.0;
}

void AudioTone::music_clock_start() {
    if (device_ != 0) {
        clock_epoch_.fetch_add(1);
        clock_on_ = true;
        return;
    }
    if (on_clock_thread()) {  // from inside a tick: it simply goes on
        clock_on_ = true;
        return;
    }
    join_clock_thread();  // one that stopped itself at the end of a tune
    clock_on_ = true;
    // Tick 1 is one period after this call, however long the thread takes to start.
    const auto origin = std::chrono::steady_clock::now();
    clock_thread_ = std::thread([this, origin] { run_clock_thread(origin); });
}

void AudioTone::music_clock_stop() {
    clock_on_ = false;
    // From inside a tick (the callback or the clock thread) the flag is all: the thread
    // ends after the tick, and the story's thread joins it later.
    if (device_ == 0 && !on_clock_thread()) join_clock_thread();
}

void AudioTone::join_clock_thread() {
    {
        std::lock_guard guard(clock_mutex_);
        clock_on_ = false;
    }
    clock_wake_.notify_all();
    if (clock_thread_.joinable()) clock_thread_.join();
}

void AudioTone::run_clock_thread(std::chrono::steady_clock::time_point origin) {
    clock_thread_id_ = std::this_thread::get_id();
    // The kernel may otherwise let a timed wake-up slip by its default 50 us of slack.
    prctl(PR_SET_TIMERSLACK, clock_timer_slack_ns);
    // Absolute deadlines: a late wake-up delays one tick, never the ones after it.
    for (uint64_t tick = 1;; ++tick) {
        {
            std::unique_lock lock(clock_mutex_);
            if (clock_wake_.wait_until(lock, origin + music_tick_time(tick),
                                       [this] { return !clock_on_.load(); })) {
                break;
            }
        }
        if (CoreEvents* events = events_.load()) events->music_tick();
        wake_();
        if (!clock_on_.load()) break;
    }
    clock_thread_id_ = std::thread::id{};
}

void AudioTone::fill_callback(void* self, uint8_t* stream, int bytes) {
    static_cast<AudioTone*>(self)->render(reinterpret_cast<int16_t*>(stream),
                                          static_cast<std::size_t>(bytes) / sizeof(int16_t));
}

// The audio thread: no lock, no allocation, no waiting. Ticks fall on sample boundaries,
// so every tone and gap lasts a whole number of samples.
void AudioTone::render(int16_t* out, std::size_t samples) {
    bool ticked = false;
    for (std::size_t i = 0; i < samples; ++i) {
        if (clock_on_.load(std::memory_order_relaxed)) {
            const uint32_t epoch = clock_epoch_.load(std::memory_order_acquire);
            if (epoch != seen_epoch_) {
                seen_epoch_ = epoch;
                tick_accumulator_ = 0;
            }
            tick_accumulator_ += pc_input_clock_hz;
            if (tick_accumulator_ >= tick_accumulator_period) {
                tick_accumulator_ -= tick_accumulator_period;
                if (CoreEvents* events = events_.load()) events->music_tick();
                ticked = true;
            }
        }
        out[i] = next_sample();
    }
    if (ticked) wake_();
}

int16_t AudioTone::next_sample() {
    const double hz = tone_hz_.load(std::memory_order_relaxed);
    if (hz != hz_) {
        hz_ = hz;
        phase_ = 0.0;
        if (hz_ > 0.0) {
            // The first edge rises from silence, half a square's step: half its residual.
            phase_ = hz_ / sample_rate;
            return static_cast<int16_t>(std::lround(0.5 * amplitude));
        }
    }
    if (hz_ <= 0.0) return 0;
    const double dt = hz_ / sample_rate;
    const double t = phase_;
    double half = t + 0.5;
    if (half >= 1.0) half -= 1.0;
    const double value = (t < 0.5 ? 1.0 : -1.0) + poly_blep(t, dt) - poly_blep(half, dt);
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<int16_t>(std::lround(value * amplitude));
}

}  // namespace kax
