#pragma once
// The tone device and music clock on SDL2 audio; with no audio device, the same ticks on
// a clock thread, silent.
#include "platform/platform.hpp"
#include "platform/posix/event_waiter.hpp"

namespace kax {

class AudioTone final : public ToneDevice {
public:
    // Opens the audio device once; never fails and never prints.
    explicit AudioTone(EventWaiter& waiter);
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
    EventWaiter& waiter_;
    CoreEvents* events_ = nullptr;
};

}  // namespace kax
