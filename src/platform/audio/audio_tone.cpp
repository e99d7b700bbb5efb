#include "platform/audio/audio_tone.hpp"

namespace kax {

// Silent placeholder until the audio back end lands.
AudioTone::AudioTone(EventWaiter& waiter) : waiter_(waiter) {}
AudioTone::~AudioTone() = default;
void AudioTone::attach(CoreEvents* events) { events_ = events; }
void AudioTone::tone_start(double) {}
void AudioTone::tone_stop() {}
void AudioTone::music_clock_start() {}
void AudioTone::music_clock_stop() {}

}  // namespace kax
