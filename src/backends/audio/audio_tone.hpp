#pragma once
// The tone device and music clock on SDL2 audio; with no audio device, the same ticks on
// a clock thread, silent.
//
// The device is open only while a tone sounds or is about to (audio_device.hpp): it is
// first opened as the events are attached, while the title is drawn, and a tune or a tone
// started while it is closed opens it again, waiting for it a bounded time. The sound
// library is loaded only then, and only where the machine may have a sound output.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.hpp"

namespace kax {

class AudioDevice;

inline constexpr char sound_library_file[] = "libSDL2-2.0.so.0";

class AudioTone final : public ToneDevice {
  public:
    // Loads and opens nothing yet and never prints. wake() is called, from the audio
    // callback or the clock thread, after music ticks went to the core. `library` is the
    // sound library's file.
    explicit AudioTone(std::function<void()> wake, std::string library = sound_library_file);
    ~AudioTone() override;
    AudioTone(const AudioTone&) = delete;
    AudioTone& operator=(const AudioTone&) = delete;

    // Where music ticks go. Attaching starts opening the device on its keeper thread (which
    // may throw std::system_error, as std::thread does); detaching (nullptr) stops the music
    // clock and closes the device, waiting only a short time for the sound library.
    void attach(CoreEvents* events);

    void tone_start(double hz) override;
    void tone_stop() override;
    void music_clock_start() override;
    void music_clock_stop() override;

  private:
    void run_clock_thread(std::chrono::steady_clock::time_point origin);
    // The story's side of the clock thread: ask it to stop and join it.
    void join_clock_thread();
    bool on_clock_thread() const { return std::this_thread::get_id() == clock_thread_id_.load(); }

    const std::function<void()> wake_;
    const std::string library_;
    std::shared_ptr<AudioDevice> device_;

    // The clock thread, used when there is no audio device.
    std::mutex clock_mutex_;  // the thread's sleep and its wake-up
    std::condition_variable clock_wake_;
    std::thread clock_thread_;  // started and joined by the story's thread only
    std::atomic<std::thread::id> clock_thread_id_{};
};

}  // namespace kax
