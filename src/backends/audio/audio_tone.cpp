#include "backends/audio/audio_tone.hpp"

#include <sys/prctl.h>

#include <system_error>
#include <utility>

#include "backends/audio/audio_device.hpp"
#include "platform/pc_clock.hpp"

namespace kax {

namespace {

constexpr unsigned long clock_timer_slack_ns = 1;

}  // namespace

AudioTone::AudioTone(std::function<void()> wake, std::string library)
    : wake_(std::move(wake)),
      library_(std::move(library)),
      device_(std::make_shared<AudioDevice>(wake_, library_)) {}

AudioTone::~AudioTone() {
    attach(nullptr);
}

void AudioTone::attach(CoreEvents* events) {
    if (events == nullptr) {
        device_->device_clock_on = false;
        join_clock_thread();
        device_->tone_hz = 0.0;
        device_->set_events(nullptr);
        // A keeper that did not answer keeps the record it uses; a new one serves from now on.
        if (!device_->stop_keeper()) device_ = std::make_shared<AudioDevice>(wake_, library_);
        return;
    }
    device_->set_events(events);
    AudioDevice::start_keeper(device_);
}

// The pitch sounded is the note frequency F itself, not the PC speaker's
// 1,193,180 / floor(1,193,180 / F): the two differ by under 0.2 %.
void AudioTone::tone_start(double hz) {
    if (device_->on_audio_thread() || on_clock_thread()) {
        device_->tone_hz = hz;
        return;
    }
    // A tone of its own, outside a tune (a bell): the device is opened for it.
    std::unique_lock lock(device_->mutex());
    device_->ready(lock);
    device_->tone_hz = hz;
}

void AudioTone::tone_stop() {
    device_->tone_hz = 0.0;
}

void AudioTone::music_clock_start() {
    AudioDevice& device = *device_;
    if (device.on_audio_thread()) {  // from inside a tick: the device is in use, so it is open
        device.clock_epoch.fetch_add(1);
        device.device_clock_on = true;
        return;
    }
    if (on_clock_thread()) {  // from inside a tick: it simply goes on
        device.thread_clock_on = true;
        return;
    }
    {
        std::unique_lock lock(device.mutex());
        if (device.ready(lock)) {
            device.clock_epoch.fetch_add(1);
            device.device_clock_on = true;
            return;
        }
    }
    join_clock_thread();  // one that stopped itself at the end of a tune
    device.thread_clock_on = true;
    // Tick 1 is one period after this call, however long the thread takes to start.
    const auto origin = std::chrono::steady_clock::now();
    try {
        clock_thread_ = std::thread([this, origin] { run_clock_thread(origin); });
    } catch (const std::system_error&) {
        device.thread_clock_on = false;
        throw;
    }
}

void AudioTone::music_clock_stop() {
    device_->device_clock_on = false;
    device_->thread_clock_on = false;
    // From inside a tick (the callback or the clock thread) the flags are all: the thread
    // ends after the tick, and the story's thread joins it later.
    if (!on_clock_thread() && !device_->on_audio_thread()) join_clock_thread();
}

void AudioTone::join_clock_thread() {
    {
        std::lock_guard guard(clock_mutex_);
        device_->thread_clock_on = false;
    }
    clock_wake_.notify_all();
    if (clock_thread_.joinable()) clock_thread_.join();
}

void AudioTone::run_clock_thread(std::chrono::steady_clock::time_point origin) {
    clock_thread_id_ = std::this_thread::get_id();
    // The kernel may otherwise let a timed wake-up slip by its default 50 us of slack.
    prctl(PR_SET_TIMERSLACK, clock_timer_slack_ns);
    AudioDevice& device = *device_;
    // Absolute deadlines: a late wake-up delays one tick, never the ones after it.
    for (uint64_t tick = 1;; ++tick) {
        const auto due =
            origin + std::chrono::nanoseconds(tick_start_ns(tick, input_clocks_per_music_tick));
        {
            std::unique_lock lock(clock_mutex_);
            if (clock_wake_.wait_until(lock, due, [&] { return !device.thread_clock_on.load(); })) {
                break;
            }
        }
        if (CoreEvents* events = device.events()) events->music_tick();
        wake_();
        if (!device.thread_clock_on.load()) break;
    }
    clock_thread_id_ = std::thread::id{};
}

}  // namespace kax
