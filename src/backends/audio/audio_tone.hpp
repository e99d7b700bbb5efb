#pragma once
// The tone device and music clock on SDL2 audio; with no audio device, the same ticks on
// a clock thread, silent.
//
// The device is open only while a tone sounds or is about to: a thread of its own (the
// keeper) opens it as the events are attached, off the start's path, and closes it once it
// has been idle for about a second, so that no audio thread wakes while a page waits. A tune
// or a tone started while it is closed opens it again, waiting for it a bounded time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/event_waiter.hpp"
#include "platform/platform.hpp"

namespace kax {

class AudioTone final : public ToneDevice {
  public:
    // Opens nothing yet and never prints. wake() is called, from the audio callback or the
    // clock thread, after music ticks went to the core.
    explicit AudioTone(std::function<void()> wake);
    ~AudioTone() override;
    AudioTone(const AudioTone&) = delete;
    AudioTone& operator=(const AudioTone&) = delete;

    // Where music ticks go. Attaching starts opening the device on the keeper thread (which
    // may throw std::system_error, as std::thread does); detaching (nullptr) stops the music
    // clock, closes the device and joins the keeper.
    void attach(CoreEvents* events);

    void tone_start(double hz) override;
    void tone_stop() override;
    void music_clock_start() override;
    void music_clock_stop() override;

  private:
    enum class DeviceState : uint8_t {
        closed,
        opening,
        open,
        closing,
        unavailable,  // no device could be opened: the clock thread serves from now on
    };

    static void fill_callback(void* self, uint8_t* stream, int bytes);
    void render(int16_t* out, std::size_t samples);
    int16_t next_sample();
    void run_clock_thread(std::chrono::steady_clock::time_point origin);
    // The story's side of the clock thread: ask it to stop and join it.
    void join_clock_thread();
    bool on_clock_thread() const { return std::this_thread::get_id() == clock_thread_id_.load(); }
    bool on_audio_thread() const { return std::this_thread::get_id() == audio_thread_id_.load(); }

    // The keeper: opens the device when asked, closes it when idle, both on its own thread.
    void run_keeper();
    void open_device();
    void close_device();
    void stop_keeper();
    // Asks for the device and waits for it, a bounded time; the lock is held on return, so
    // that the keeper cannot close it before the caller has put it to use.
    bool device_ready(std::unique_lock<std::mutex>& lock);

    const std::function<void()> wake_;
    std::atomic<CoreEvents*> events_{nullptr};

    // The device, under device_mutex_; device_changed_ tells its state changed.
    std::mutex device_mutex_;
    std::condition_variable device_changed_;
    DeviceState state_ = DeviceState::closed;
    uint32_t device_ = 0;  // the SDL audio device while open
    bool open_wanted_ = false;
    bool keeper_quit_ = false;
    std::thread keeper_;
    // The keeper sleeps here; the audio callback may wake it, and it takes no lock.
    EventWaiter keeper_wake_;
    std::atomic<bool> idle_reported_{false};  // by the callback: a second without a sound

    // Shared with the callback or the clock thread.
    std::atomic<double> tone_hz_{0.0};          // 0: silent
    std::atomic<bool> device_clock_on_{false};  // the audio callback counts the music ticks
    std::atomic<bool> thread_clock_on_{false};  // the clock thread does
    std::atomic<uint32_t> clock_epoch_{0};      // bumped by every start: the callback restarts
    std::atomic<std::thread::id> audio_thread_id_{};

    // Owned by the audio callback.
    uint32_t seen_epoch_ = 0;
    uint64_t tick_accumulator_ = 0;
    uint64_t idle_samples_ = 0;
    double hz_ = 0.0;
    double phase_ = 0.0;  // of the square wave, 0 to 1

    // The clock thread, used when there is no audio device.
    std::mutex clock_mutex_;  // the thread's sleep and its wake-up
    std::condition_variable clock_wake_;
    std::thread clock_thread_;  // started and joined by the story's thread only
    std::atomic<std::thread::id> clock_thread_id_{};
};

}  // namespace kax
