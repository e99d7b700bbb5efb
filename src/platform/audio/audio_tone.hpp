#pragma once
// The tone device and music clock on SDL2 audio; with no audio device, the same ticks on
// a clock thread, silent.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace kax {

class AudioTone final : public ToneDevice {
  public:
    // Opens the audio device once; never fails and never prints. wake() is called, from
    // the audio callback or the clock thread, after music ticks went to the core.
    explicit AudioTone(std::function<void()> wake);
    ~AudioTone() override;
    AudioTone(const AudioTone&) = delete;
    AudioTone& operator=(const AudioTone&) = delete;

    // Where music ticks go (nullptr: nowhere). Stops the music clock when detaching.
    void attach(CoreEvents* events);

    void tone_start(double hz) override;
    void tone_stop() override;
    void music_clock_start() override;
    void music_clock_stop() override;

  private:
    static void fill_callback(void* self, uint8_t* stream, int bytes);
    void render(int16_t* out, std::size_t samples);
    int16_t next_sample();
    void run_clock_thread(std::chrono::steady_clock::time_point origin);
    // The story's side of the clock thread: ask it to stop and join it.
    void join_clock_thread();
    bool on_clock_thread() const { return std::this_thread::get_id() == clock_thread_id_.load(); }

    const std::function<void()> wake_;
    std::atomic<CoreEvents*> events_{nullptr};
    uint32_t device_ = 0;  // the SDL audio device; 0 when there is none
    bool audio_subsystem_ = false;

    // Shared with the callback or the clock thread.
    std::atomic<double> tone_hz_{0.0};  // 0: silent
    std::atomic<bool> clock_on_{false};
    std::atomic<uint32_t> clock_epoch_{0};  // bumped by every start: the callback restarts

    // Owned by the audio callback.
    uint32_t seen_epoch_ = 0;
    uint64_t tick_accumulator_ = 0;
    double hz_ = 0.0;
    double phase_ = 0.0;  // of the square wave, 0 to 1

    // The clock thread, used when there is no audio device.
    std::mutex clock_mutex_;  // the thread's sleep and its wake-up
    std::condition_variable clock_wake_;
    std::thread clock_thread_;  // started and joined by the story's thread only
    std::atomic<std::thread::id> clock_thread_id_{};
};

}  // namespace kax
