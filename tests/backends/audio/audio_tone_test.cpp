// The core's tune player on the real tone device and its threads: the clock thread when
// there is no audio device, the audio callback on SDL's disk driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/sim/sim_platform.hpp"
#include "core/waits.hpp"
#include "frame/frame.hpp"
#include "hosts/host.hpp"
#include "sound/sound.hpp"
#include "sound/tune_player.hpp"

namespace kax {
namespace {

// Passes every call on to the real device and notes it with the music tick it came in.
struct RecordingTone final : ToneDevice {
    explicit RecordingTone(AudioTone& real) : real(real) {}
    void tone_start(double hz) override {
        note(hz);
        real.tone_start(hz);
    }
    void tone_stop() override {
        note(0.0);
        real.tone_stop();
    }
    void music_clock_start() override {
        tick = 0;
        real.music_clock_start();
    }
    void music_clock_stop() override {
        {
            std::lock_guard guard(mutex);
            stopped_at = tick.load();
        }
        real.music_clock_stop();
    }
    void note(double hz) {
        std::lock_guard guard(mutex);
        events.push_back({tick.load(), hz});
    }
    AudioTone& real;
    std::atomic<uint64_t> tick{0};
    std::mutex mutex;
    std::vector<ToneEvent> events;
    uint64_t stopped_at = 0;
};

// Counts the music ticks on their way to the core's hooks.
struct TickCounter final : CoreEvents {
    TickCounter(CoreEvents& hooks, RecordingTone& tone) : hooks(hooks), tone(tone) {}
    void key_event(const KeyEvent& e, const std::optional<Keystroke>& s) override {
        hooks.key_event(e, s);
    }
    bool timer_wanted() const override { return hooks.timer_wanted(); }
    void timer_tick() override { hooks.timer_tick(); }
    void music_tick() override {
        ++tone.tick;
        hooks.music_tick();
    }
    CoreEvents& hooks;
    RecordingTone& tone;
};

TEST(AudioTone, TheJingleKeepsItsTicksOnTheClockThreadAndInTheAudioCallback) {
    const std::string capture = "/tmp/kax-audio-tone-test-" + std::to_string(getpid()) + ".raw";
    for (const char* driver : {"none", "disk"}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        Host host;
        RecordingTone tone(host.tone());
        SimPlatform sim;
        Platform& s = sim.platform();
        Platform platform{s.display, s.bell,    s.keyboard, host.waiter(),
                          tone,      s.streams, s.printer,  s.process};
        Runtime rt(platform);
        start_up(rt);
        TickCounter counter(*rt.frame.hooks, tone);
        host.connect(counter);

        play_tune(rt, "cd");
        EXPECT_GE(tone.tick.load(), 262u) << driver;
        block_until(rt, [&rt] { return !tune_playing(rt); });
        host.disconnect();

        std::lock_guard guard(tone.mutex);
        const std::vector<ToneEvent> jingle = {{1, 1047}, {263, 0}, {300, 1175}, {562, 0}};
        EXPECT_EQ(tone.events, jingle) << driver;
        EXPECT_EQ(tone.stopped_at, 599u) << driver;
    }
    std::remove(capture.c_str());
    unsetenv("SDL_AUDIODRIVER");
}

// Whether the sound library's audio thread runs in this process (SDL names it SDLAudioP..).
bool audio_thread_running() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.starts_with("SDLAudio")) return true;
    }
    return false;
}

// Whether the audio thread is running (or not) within the time: a loaded machine may take
// longer than the tune's bounded wait to open the device, which then opens a little later.
bool audio_thread_within(bool running, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (audio_thread_running() != running) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The dummy driver stands in for a sound card: its audio thread would wake every buffer
// for the whole run if the device stayed open.
TEST(AudioTone, TheDeviceIsOpenOnlyWhileATuneOrAToneSoundsOrIsAboutTo) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Host host;
    RecordingTone tone(host.tone());
    SimPlatform sim;
    Platform& s = sim.platform();
    Platform platform{s.display, s.bell,    s.keyboard, host.waiter(),
                      tone,      s.streams, s.printer,  s.process};
    Runtime rt(platform);
    start_up(rt);
    TickCounter counter(*rt.frame.hooks, tone);
    host.connect(counter);
    for (int tune = 1; tune <= 2; ++tune) {
        SCOPED_TRACE(tune);
        play_tune(rt, "cd");
        EXPECT_TRUE(audio_thread_within(true, std::chrono::seconds(5))) << "the tune on the device";
        block_until(rt, [&rt] { return !tune_playing(rt); });
        EXPECT_EQ(tone.stopped_at, 599u);
        // Closed about a second after the queue emptied; opened again for the next tune.
        EXPECT_TRUE(audio_thread_within(false, std::chrono::seconds(5)));
    }
    // A tone of its own, as a bell sounds: the device opens for it, and closes after it.
    host.tone().tone_start(900);
    EXPECT_TRUE(audio_thread_within(true, std::chrono::seconds(5)));
    host.tone().tone_stop();
    EXPECT_TRUE(audio_thread_within(false, std::chrono::seconds(5)));
    host.disconnect();
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kax
