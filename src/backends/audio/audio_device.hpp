#pragma once
// The sound device, kept by a thread of its own (the keeper): opened when asked, off the
// story's path, and closed once it has been idle for about a second, so that no audio thread
// wakes while a page waits. The keeper loads the sound library when it first opens the
// device.
//
// The keeper and the audio callback share this record with the tone device, and the keeper
// holds a share of its own: one left behind at the end, inside a library call that does not
// return (a device that blocks in its open), finds the record still there if it ever does,
// closes what it opened and ends; otherwise the process's end takes it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/platform.hpp"
#include "platform/posix/event_waiter.hpp"
#include "platform/square_wave.hpp"

namespace kax {

class SoundLibrary;

class AudioDevice {
  public:
    // `wake` is called from the audio callback after music ticks went to the core.
    AudioDevice(std::function<void()> wake, std::string library);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Starts the keeper, which opens the device at once; it may throw std::system_error,
    // as std::thread does.
    static void start_keeper(const std::shared_ptr<AudioDevice>& device);
    // The device closed and the keeper joined. False when the keeper did not answer in a
    // short time: it is left to finish on its own, and this record is its.
    bool stop_keeper();

    // Asks for the device and waits for it, a bounded time; true when it is open. The lock
    // (of mutex()) is held on return, so that the keeper cannot close the device before the
    // caller has put it to use.
    bool ready(std::unique_lock<std::mutex>& lock);
    std::mutex& mutex() { return mutex_; }

    // Where the callback's music ticks go. nullptr: none goes from the moment this returns.
    void set_events(CoreEvents* events);
    CoreEvents* events() const { return events_.load(); }
    bool on_audio_thread() const { return std::this_thread::get_id() == audio_thread_.load(); }

    // Set by the tone device, read by the callback.
    std::atomic<double> tone_hz{0.0};          // 0: silent
    std::atomic<bool> device_clock_on{false};  // the callback counts the music ticks
    std::atomic<bool> thread_clock_on{false};  // the tone device's clock thread does
    std::atomic<uint32_t> clock_epoch{0};      // bumped by every start: the callback restarts

  private:
    enum class State : uint8_t {
        closed,
        opening,
        open,
        closing,
        unavailable,  // no device could be opened: the clock thread serves from now on
    };

    void run_keeper();
    void open_device(std::optional<SoundLibrary>& library);
    void close_device(const std::optional<SoundLibrary>& library);
    static void fill_callback(void* self, uint8_t* stream, int bytes);
    void render(int16_t* out, std::size_t samples);

    const std::function<void()> wake_;
    const std::string library_name_;
    std::atomic<CoreEvents*> events_{nullptr};
    std::atomic<bool> in_callback_{false};  // set_events(nullptr) waits for it to fall

    // Under mutex_; changed_ tells that the state changed or the keeper ended.
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::closed;
    uint32_t device_ = 0;  // the library's audio device while open
    bool open_wanted_ = false;
    bool keeper_quit_ = false;
    bool keeper_ended_ = false;
    std::thread keeper_;  // started and stopped by the tone device's thread
    // The keeper sleeps here; the callback may wake it, and it takes no lock.
    EventWaiter keeper_wake_;
    std::atomic<bool> idle_reported_{false};  // by the callback: a second without a sound
    std::atomic<std::thread::id> audio_thread_{};

    // Owned by the callback (set by the keeper before the device first plays).
    uint32_t seen_epoch_ = 0;
    uint64_t tick_accumulator_ = 0;
    uint64_t idle_samples_ = 0;
    SquareWave wave_;
};

}  // namespace kax
