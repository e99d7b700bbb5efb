#include "backends/audio/audio_tone.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <system_error>
#include <utility>

#include "platform/pc_clock.hpp"

namespace kax {

namespace {

constexpr unsigned long clock_timer_slack_ns = 1;

constexpr int sample_rate = 48'000;
constexpr uint16_t buffer_samples = 512;  // about 10.7 ms a callback
// How long a tune or a tone waits for the device to open before it goes on without it.
constexpr auto device_wait_limit = std::chrono::milliseconds(250);
// How long the device stays open once nothing sounds: a second.
constexpr uint64_t idle_close_samples = sample_rate;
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
}

AudioTone::~AudioTone() {
    attach(nullptr);
}

void AudioTone::attach(CoreEvents* events) {
    if (events == nullptr) {
        device_clock_on_ = false;
        join_clock_thread();
        tone_hz_ = 0.0;
        stop_keeper();  // the device closed: no callback runs any more
        events_ = nullptr;
        return;
    }
    events_ = events;
    std::lock_guard guard(device_mutex_);
    if (keeper_.joinable()) return;
    keeper_quit_ = false;
    if (state_ == DeviceState::closed) open_wanted_ = true;  // now, while the title is drawn
    keeper_ = std::thread([this] { run_keeper(); });
}

// The pitch sounded is the note frequency F itself, not the PC speaker's
// 1,193,180 / floor(1,193,180 / F): the two differ by under 0.2 %.
void AudioTone::tone_start(double hz) {
    if (on_audio_thread() || on_clock_thread()) {
        tone_hz_ = hz;
        return;
    }
    // A tone of its own, outside a tune (a bell): the device is opened for it.
    std::unique_lock lock(device_mutex_);
    device_ready(lock);
    tone_hz_ = hz;
}

void AudioTone::tone_stop() {
    tone_hz_ = 0.0;
}

void AudioTone::music_clock_start() {
    if (on_audio_thread()) {  // from inside a tick: the device is in use, so it is open
        clock_epoch_.fetch_add(1);
        device_clock_on_ = true;
        return;
    }
    if (on_clock_thread()) {  // from inside a tick: it simply goes on
        thread_clock_on_ = true;
        return;
    }
    {
        std::unique_lock lock(device_mutex_);
        if (device_ready(lock)) {
            clock_epoch_.fetch_add(1);
            device_clock_on_ = true;
            return;
        }
    }
    join_clock_thread();  // one that stopped itself at the end of a tune
    thread_clock_on_ = true;
    // Tick 1 is one period after this call, however long the thread takes to start.
    const auto origin = std::chrono::steady_clock::now();
    try {
        clock_thread_ = std::thread([this, origin] { run_clock_thread(origin); });
    } catch (const std::system_error&) {
        thread_clock_on_ = false;
        throw;
    }
}

void AudioTone::music_clock_stop() {
    device_clock_on_ = false;
    thread_clock_on_ = false;
    // From inside a tick (the callback or the clock thread) the flags are all: the thread
    // ends after the tick, and the story's thread joins it later.
    if (!on_clock_thread() && !on_audio_thread()) join_clock_thread();
}

void AudioTone::join_clock_thread() {
    {
        std::lock_guard guard(clock_mutex_);
        thread_clock_on_ = false;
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
                                       [this] { return !thread_clock_on_.load(); })) {
                break;
            }
        }
        if (CoreEvents* events = events_.load()) events->music_tick();
        wake_();
        if (!thread_clock_on_.load()) break;
    }
    clock_thread_id_ = std::thread::id{};
}

// --- The keeper: the device opened off the story's path, and closed when idle ----------

bool AudioTone::device_ready(std::unique_lock<std::mutex>& lock) {
    const auto settled = [this] {
        return state_ == DeviceState::open || state_ == DeviceState::unavailable;
    };
    if (settled() || !keeper_.joinable()) return state_ == DeviceState::open;
    open_wanted_ = true;
    keeper_wake_.notify();
    device_changed_.wait_for(lock, device_wait_limit, settled);
    return state_ == DeviceState::open;
}

void AudioTone::run_keeper() {
    enum class Job : uint8_t { quit, open, close_if_idle };
    for (;;) {
        Job job = Job::quit;
        keeper_wake_.block_until([&] {
            std::lock_guard guard(device_mutex_);
            if (keeper_quit_) return true;
            job = Job::open;
            if (open_wanted_ && state_ == DeviceState::closed) return true;
            job = Job::close_if_idle;
            return idle_reported_.load() && state_ == DeviceState::open;
        });
        switch (job) {
            case Job::quit:
                close_device();
                SDL_TLSCleanup();  // what SDL keeps for this thread (its error text) goes with it
                return;
            case Job::open:
                open_device();
                break;
            case Job::close_if_idle:
                idle_reported_ = false;  // reported again if it stays idle
                close_device();
                break;
        }
    }
}

void AudioTone::open_device() {
    {
        std::lock_guard guard(device_mutex_);
        state_ = DeviceState::opening;
    }
    uint32_t device = 0;
    bool subsystem = false;
    {
        const QuietStderr quiet;
        subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (subsystem) {
            SDL_AudioSpec want{};
            want.freq = sample_rate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = buffer_samples;
            want.callback = &AudioTone::fill_callback;
            want.userdata = this;
            SDL_AudioSpec have{};
            // No changes allowed: SDL converts to the device's own format if it must.
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
    }
    if (device != 0) {
        // The callback's own state, before it first runs.
        seen_epoch_ = clock_epoch_.load();
        tick_accumulator_ = 0;
        idle_samples_ = 0;
        hz_ = 0.0;
        phase_ = 0.0;
        idle_reported_ = false;
        SDL_PauseAudioDevice(device, 0);
    }
    {
        std::lock_guard guard(device_mutex_);
        device_ = device;
        state_ = device != 0 ? DeviceState::open : DeviceState::unavailable;
        open_wanted_ = false;
    }
    device_changed_.notify_all();
    // Only after the answer is out: the sound library may take its time to wind down (its
    // device watch joined), and the story must not wait for that.
    if (device == 0 && subsystem) {
        const QuietStderr quiet;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioTone::close_device() {
    uint32_t device = 0;
    {
        std::lock_guard guard(device_mutex_);
        const bool in_use =
            device_clock_on_.load() || thread_clock_on_.load() || tone_hz_.load() != 0.0;
        if (state_ != DeviceState::open || (in_use && !keeper_quit_)) return;
        state_ = DeviceState::closing;
        device = device_;
    }
    {
        const QuietStderr quiet;
        SDL_CloseAudioDevice(device);  // its thread joined
        audio_thread_id_ = std::thread::id{};
        // The whole audio subsystem: some drivers keep a thread of their own (a device watch).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    {
        std::lock_guard guard(device_mutex_);
        device_ = 0;
        state_ = DeviceState::closed;
    }
    device_changed_.notify_all();
}

void AudioTone::stop_keeper() {
    {
        std::lock_guard guard(device_mutex_);
        if (!keeper_.joinable()) return;
        keeper_quit_ = true;
    }
    keeper_wake_.notify();
    keeper_.join();
    std::lock_guard guard(device_mutex_);
    open_wanted_ = false;
}

void AudioTone::fill_callback(void* self, uint8_t* stream, int bytes) {
    static_cast<AudioTone*>(self)->render(reinterpret_cast<int16_t*>(stream),
                                          static_cast<std::size_t>(bytes) / sizeof(int16_t));
}

// The audio thread: no lock, no allocation, no waiting. Ticks fall on sample boundaries,
// so every tone and gap lasts a whole number of samples.
void AudioTone::render(int16_t* out, std::size_t samples) {
    audio_thread_id_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    bool ticked = false;
    for (std::size_t i = 0; i < samples; ++i) {
        if (device_clock_on_.load(std::memory_order_relaxed)) {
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
    // A second without a tone or a clock: the keeper closes the device.
    const bool idle =
        !device_clock_on_.load() && !thread_clock_on_.load() && tone_hz_.load() == 0.0;
    idle_samples_ = idle ? idle_samples_ + samples : 0;
    if (idle_samples_ >= idle_close_samples && !idle_reported_.exchange(true)) {
        keeper_wake_.notify();
    }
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
