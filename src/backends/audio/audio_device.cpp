#include "backends/audio/audio_device.hpp"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "backends/audio/sound_library.hpp"
#include "backends/audio/sound_output.hpp"
#include "platform/pc_clock.hpp"

namespace kax {

namespace {

constexpr uint16_t buffer_samples = 512;  // about 10.7 ms a callback
// How long a tune or a tone waits for the device to open before it goes on without it.
constexpr auto device_wait_limit = std::chrono::milliseconds(250);
// How long the end waits for the keeper to close the device; a library that takes longer
// is not waited for (the terminal must come back, the program must end).
constexpr auto keeper_end_wait = std::chrono::milliseconds(500);
// How long the device stays open once nothing sounds: a second.
constexpr uint64_t idle_close_samples = audio_sample_rate;
// A music tick is 48,000 x 2048 / 1,193,180 (about 82.39) samples. The accumulator gains
// pc_input_clock_hz a sample and ticks at each whole multiple of this, so it never drifts.
constexpr uint64_t tick_accumulator_period = audio_sample_rate * input_clocks_per_music_tick;

const char* environment(const char* name) {
    return std::getenv(name);
}

}  // namespace

AudioDevice::AudioDevice(std::function<void()> wake, std::string library)
    : wake_(std::move(wake)), library_name_(std::move(library)) {}

AudioDevice::~AudioDevice() = default;

void AudioDevice::start_keeper(const std::shared_ptr<AudioDevice>& device) {
    std::lock_guard guard(device->mutex_);
    if (device->keeper_.joinable()) return;
    device->keeper_quit_ = false;
    device->keeper_ended_ = false;
    if (device->state_ == State::closed)
        device->open_wanted_ = true;  // now, while the title is drawn
    device->keeper_ = std::thread([device] { device->run_keeper(); });
}

bool AudioDevice::stop_keeper() {
    std::unique_lock lock(mutex_);
    if (!keeper_.joinable()) return true;
    keeper_quit_ = true;
    keeper_wake_.notify();
    const bool ended = changed_.wait_for(lock, keeper_end_wait, [this] { return keeper_ended_; });
    open_wanted_ = false;
    lock.unlock();
    if (!ended) {
        keeper_.detach();
        return false;
    }
    keeper_.join();
    return true;
}

bool AudioDevice::ready(std::unique_lock<std::mutex>& lock) {
    const auto settled = [this] { return state_ == State::open || state_ == State::unavailable; };
    if (settled() || !keeper_.joinable()) return state_ == State::open;
    open_wanted_ = true;
    keeper_wake_.notify();
    changed_.wait_for(lock, device_wait_limit, settled);
    return state_ == State::open;
}

void AudioDevice::set_events(CoreEvents* events) {
    events_.store(events);
    if (events != nullptr) return;
    // A callback that saw the events before they went finishes with them first. It may wait
    // on the tune player's lock, so this sleeps until the callback says it has ended.
    while (in_callback_.load()) in_callback_.wait(true);
}

// --- The keeper ---------------------------------------------------------------------------

void AudioDevice::run_keeper() {
    quiet_this_thread();
    std::optional<SoundLibrary> library;  // loaded by the first open
    enum class Job : uint8_t { quit, open, close_if_idle };
    for (;;) {
        Job job = Job::quit;
        keeper_wake_.block_until([&] {
            std::lock_guard guard(mutex_);
            if (keeper_quit_) return true;
            job = Job::open;
            if (open_wanted_ && state_ == State::closed) return true;
            job = Job::close_if_idle;
            return idle_reported_.load() && state_ == State::open;
        });
        if (job == Job::quit) break;
        if (job == Job::open) {
            open_device(library);
        } else {
            idle_reported_ = false;  // reported again if it stays idle
            close_device(library);
        }
    }
    close_device(library);
    if (library && library->calls() != nullptr) {
        const std::lock_guard calls(sound_library_mutex());
        library->calls()->thread_cleanup();  // what the library keeps for this thread goes with it
    }
    {
        std::lock_guard guard(mutex_);
        keeper_ended_ = true;
    }
    changed_.notify_all();
}

void AudioDevice::open_device(std::optional<SoundLibrary>& library) {
    {
        std::lock_guard guard(mutex_);
        state_ = State::opening;
    }
    uint32_t device = 0;
    bool subsystem = false;
    const SoundCalls* sdl = nullptr;
    {
        const std::lock_guard calls(sound_library_mutex());
        if (!library && sound_output_may_exist(&environment)) library.emplace(library_name_);
        sdl = library ? library->calls() : nullptr;
        subsystem = sdl != nullptr && sdl->init_subsystem(SDL_INIT_AUDIO) == 0;
        if (subsystem) {
            SDL_AudioSpec want{};
            want.freq = audio_sample_rate;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = buffer_samples;
            want.callback = &AudioDevice::fill_callback;
            want.userdata = this;
            SDL_AudioSpec have{};
            // No changes allowed: the library converts to the device's own format if it must.
            device = sdl->open_device(nullptr, 0, &want, &have, 0);
        }
        if (device != 0) {
            // The callback's own state, before it first runs.
            seen_epoch_ = clock_epoch.load();
            tick_accumulator_ = 0;
            idle_samples_ = 0;
            wave_ = SquareWave{};
            idle_reported_ = false;
            bool quitting = false;
            {
                std::lock_guard guard(mutex_);
                quitting = keeper_quit_;  // opened too late: it closes without a sound
            }
            if (!quitting) sdl->pause_device(device, 0);
        }
    }
    {
        std::lock_guard guard(mutex_);
        device_ = device;
        state_ = device != 0 ? State::open : State::unavailable;
        open_wanted_ = false;
    }
    changed_.notify_all();
    // Only after the answer is out: the library may take its time to wind down (its device
    // watch joined), and the story must not wait for that.
    if (device == 0 && subsystem) {
        const std::lock_guard calls(sound_library_mutex());
        sdl->quit_subsystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::close_device(const std::optional<SoundLibrary>& library) {
    uint32_t device = 0;
    {
        std::lock_guard guard(mutex_);
        const bool in_use =
            device_clock_on.load() || thread_clock_on.load() || tone_hz.load() != 0.0;
        if (state_ != State::open || (in_use && !keeper_quit_)) return;
        state_ = State::closing;
        device = device_;
    }
    {
        const std::lock_guard calls(sound_library_mutex());
        const SoundCalls* sdl = library->calls();
        sdl->close_device(device);  // its thread joined
        audio_thread_ = std::thread::id{};
        // The whole audio subsystem: some drivers keep a thread of their own (a device watch).
        sdl->quit_subsystem(SDL_INIT_AUDIO);
    }
    {
        std::lock_guard guard(mutex_);
        device_ = 0;
        state_ = State::closed;
    }
    changed_.notify_all();
}

// --- The audio callback -------------------------------------------------------------------

void AudioDevice::fill_callback(void* self, uint8_t* stream, int bytes) {
    static_cast<AudioDevice*>(self)->render(reinterpret_cast<int16_t*>(stream),
                                            static_cast<std::size_t>(bytes) / sizeof(int16_t));
}

// The audio thread: no lock, no allocation, no waiting. Ticks fall on sample boundaries,
// so every tone and gap lasts a whole number of samples.
void AudioDevice::render(int16_t* out, std::size_t samples) {
    in_callback_.store(true);
    CoreEvents* const events = events_.load();
    if (audio_thread_.load(std::memory_order_relaxed) != std::this_thread::get_id()) {
        audio_thread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        quiet_this_thread();
    }
    bool ticked = false;
    for (std::size_t i = 0; i < samples; ++i) {
        if (device_clock_on.load(std::memory_order_relaxed)) {
            const uint32_t epoch = clock_epoch.load(std::memory_order_acquire);
            if (epoch != seen_epoch_) {
                seen_epoch_ = epoch;
                tick_accumulator_ = 0;
            }
            tick_accumulator_ += pc_input_clock_hz;
            if (tick_accumulator_ >= tick_accumulator_period) {
                tick_accumulator_ -= tick_accumulator_period;
                if (events != nullptr) events->music_tick();
                ticked = true;
            }
        }
        set_pitch(wave_, tone_hz.load(std::memory_order_relaxed));
        out[i] = next_sample(wave_);
    }
    if (ticked && events != nullptr) wake_();
    in_callback_.store(false);
    in_callback_.notify_all();
    // A second without a tone or a clock: the keeper closes the device.
    const bool idle = !device_clock_on.load() && !thread_clock_on.load() && tone_hz.load() == 0.0;
    idle_samples_ = idle ? idle_samples_ + samples : 0;
    if (idle_samples_ >= idle_close_samples && !idle_reported_.exchange(true)) {
        keeper_wake_.notify();
    }
}

}  // namespace kax
