// The core's tune player on the real tone device and its threads: the clock thread when
// there is no audio device, the audio callback on SDL's disk driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/audio/audio_tone.hpp"
#include "backends/sim/sim_platform.hpp"
#include "core/waits.hpp"
#include "frame/frame.hpp"
#include "hosts/host.hpp"
#include "platform/posix/event_waiter.hpp"
#include "process_threads.hpp"
#include "sound/sound.hpp"
#include "sound/tune_player.hpp"

namespace kax {
namespace {

// Passes every call on to the real device and notes it with the music tick it came in.
struct RecordingTone final : ToneDevice {
    explicit RecordingTone(ToneDevice& real) : real(real) {}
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
    ToneDevice& real;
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

// The tone device alone with the waiter it wakes, as a host holds them.
struct ToneRig {
    explicit ToneRig(const char* library) : audio([this] { waiter.notify(); }, library) {}
    void connect(CoreEvents& events) {
        audio.attach(&events);
        waiter.set_events(&events);
    }
    void disconnect() {
        audio.attach(nullptr);
        waiter.set_events(nullptr);
    }
    EventWaiter waiter;
    AudioTone audio;
};

TEST(AudioTone, TheJingleKeepsItsTicksOnTheClockThreadAndInTheAudioCallback) {
    const std::string capture = "/tmp/kax-audio-tone-test-" + std::to_string(getpid()) + ".raw";
    struct Case {
        const char* driver;
        const char* library;
        bool sounds;
    };
    // No audio device; the disk driver's; and a machine without the sound library.
    const Case cases[] = {{"none", sound_library_file, false},
                          {"disk", sound_library_file, true},
                          {"disk", "libkax-no-such-sound-library.so.0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.library);
        std::remove(capture.c_str());
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        ToneRig rig(c.library);
        RecordingTone tone(rig.audio);
        SimPlatform sim;
        Platform& s = sim.platform();
        Platform platform{s.display, s.bell,    s.keyboard, rig.waiter,
                          tone,      s.streams, s.printer,  s.process};
        Runtime rt(platform);
        start_up(rt);
        TickCounter counter(*rt.frame.hooks, tone);
        rig.connect(counter);

        play_tune(rt, "cd");
        EXPECT_GE(tone.tick.load(), 262u);
        block_until(rt, [&rt] { return !tune_playing(rt); });
        rig.disconnect();

        std::lock_guard guard(tone.mutex);
        const std::vector<ToneEvent> jingle = {{1, 1047}, {263, 0}, {300, 1175}, {562, 0}};
        EXPECT_EQ(tone.events, jingle);
        EXPECT_EQ(tone.stopped_at, 599u);
        EXPECT_EQ(std::filesystem::exists(capture), c.sounds);
    }
    std::remove(capture.c_str());
    unsetenv("SDL_AUDIODRIVER");
}

using test::audio_thread_running;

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

// Takes no notice of anything.
struct NoEvents final : CoreEvents {
    void key_event(const KeyEvent&, const std::optional<Keystroke>&) override {}
    bool timer_wanted() const override { return false; }
    void timer_tick() override {}
    void music_tick() override {}
};

// Reads the FIFO to its end (the writer closed it); false if it stays open that long.
bool read_to_the_end(int fd, std::chrono::seconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0 && ::read(fd, buffer, sizeof buffer) <= 0) return true;
        if (std::chrono::steady_clock::now() > until) return false;
    }
}

// The disk driver writing into a FIFO that nobody reads: the device blocks in its open.
TEST(AudioTone, ADeviceStuckInItsOpenHoldsNeitherTheEndNorStandardError) {
    const std::string base = "/tmp/kax-audio-stuck-" + std::to_string(getpid());
    const std::string fifo = base + ".fifo", errors = base + ".errors";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int saved_stderr = ::dup(STDERR_FILENO);
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);
    const std::string report = "a report from another thread\n";
    {
        ToneRig rig(sound_library_file);
        NoEvents events;
        rig.connect(events);
        // The clock waits its bounded time for the device, then runs on the clock thread.
        rig.audio.music_clock_start();
        rig.audio.music_clock_stop();
        std::thread([&report] { ::write(STDERR_FILENO, report.data(), report.size()); }).join();
        rig.disconnect();  // without the device's answer
    }
    // The device answers at last: the keeper left behind closes it and ends.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(read_to_the_end(reader, std::chrono::seconds(10)));
    ::close(reader);
    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);
    std::ifstream written(errors);
    const std::string said{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(said, report);  // nothing lost, and not a word from the disk driver
    ::unlink(fifo.c_str());
    ::unlink(errors.c_str());
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kax
