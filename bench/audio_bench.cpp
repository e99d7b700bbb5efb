// The jingle's timing on the real audio back end: tone and gap lengths in samples from a
// disk-driver capture, and the tick edges of the clock thread used without a device.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../tests/e2e/audio_capture.hpp"
#include "backends/sim/sim_platform.hpp"
#include "core/waits.hpp"
#include "frame/frame.hpp"
#include "hosts/host.hpp"
#include "platform/pc_clock.hpp"
#include "sound/sound.hpp"
#include "sound/tune_player.hpp"

namespace kax {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double music_tick_us =
    static_cast<double>(input_clocks_per_music_tick) / pc_input_clock_hz * 1e6;

// The jingle's entries: frequency (0 for a gap) and length in ticks.
struct Expected {
    const char* name;
    double hz;
    int ticks;
};
constexpr Expected jingle[] = {
    {"c", 1047, 262}, {"gap1", 0, 37}, {"d", 1175, 262}, {"gap2", 0, 37}};

// The core on the sim's screen and keyboard, with the host's waiter and tone device.
void play_jingle_on(Host& host) {
    SimPlatform sim;
    Platform& s = sim.platform();
    Platform platform{s.display,   s.bell,    s.keyboard, host.waiter(),
                      host.tone(), s.streams, s.printer,  s.process};
    Runtime rt(platform);
    start_up(rt);
    host.connect(*rt.frame.hooks);
    play_tune(rt, "cd");
    block_until(rt, [&rt] { return !tune_playing(rt); });
    host.disconnect();
}

void BM_DiskCaptureOfTheJingle(benchmark::State& state) {
    const std::string path = "/tmp/kax-bench-audio-" + std::to_string(getpid()) + ".raw";
    std::vector<capture::Segment> found;
    for (auto _ : state) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);  // flat out: only the samples count
        {
            Host host;
            play_jingle_on(host);
        }
        const auto samples = capture::read_samples(path);
        found = capture::segments(samples);
    }
    std::remove(path.c_str());
    // Each entry's length beside its exact length, and each tone's pitch: the figures go out
    // as counters, and audio_report.py holds them to their goals.
    for (std::size_t i = 0; i < std::size(jingle); ++i) {
        const Expected& e = jingle[i];
        if (i >= found.size()) {
            state.SkipWithError("an entry of the jingle is missing from the capture");
            return;
        }
        const capture::Segment& got = found[i];
        const std::string name = e.name;
        const double exact = e.ticks * capture::samples_per_tick;
        const double length = static_cast<double>(got.length);
        state.counters[name + "_samples"] = length;
        state.counters[name + "_exact_samples"] = exact;
        if (e.hz > 0) {
            state.counters[name + "_hz"] = got.hz;
            state.counters[name + "_pitch_error_ppm"] = (got.hz - e.hz) / e.hz * 1e6;
        }
        if (i + 1 < std::size(jingle)) {
            state.counters[name + "_length_error_samples"] = length - exact;
        } else {
            // The last gap runs on into the silence after the tune: only its least is known.
            state.counters[name + "_shortfall_samples"] = std::max(0.0, exact - length);
        }
    }
}
BENCHMARK(BM_DiskCaptureOfTheJingle)->Iterations(1)->Unit(benchmark::kMillisecond);

// Records the time of every tick and stops the clock after the last one.
struct TickRecorder final : CoreEvents {
    explicit TickRecorder(ToneDevice& tone, std::size_t count) : tone(tone) {
        times.reserve(count);
        wanted = count;
    }
    void key_event(const KeyEvent&, const std::optional<Keystroke>&) override {}
    bool timer_wanted() const override { return false; }
    void timer_tick() override {}
    void music_tick() override {
        if (done.load()) return;
        times.push_back(Clock::now());
        if (times.size() == wanted) {
            tone.music_clock_stop();
            done = true;
        }
    }
    ToneDevice& tone;
    std::size_t wanted = 0;
    std::vector<Clock::time_point> times;
    std::atomic<bool> done{false};
};

void BM_ClockThreadTickEdges(benchmark::State& state) {
    const auto ticks = static_cast<std::size_t>(state.range(0));
    std::vector<double> errors_us;
    for (auto _ : state) {
        setenv("SDL_AUDIODRIVER", "none", 1);  // no device: the clock thread
        Host host;
        TickRecorder recorder(host.tone(), ticks);
        host.connect(recorder);
        // The tone device finds out meanwhile that there is no audio device, as it does while
        // the title is drawn; else the start would wait for that answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point start = Clock::now();
        host.tone().music_clock_start();
        host.waiter().block_until([&] { return recorder.done.load(); });
        host.disconnect();
        errors_us.clear();
        for (std::size_t n = 0; n < recorder.times.size(); ++n) {
            const double at =
                std::chrono::duration<double, std::micro>(recorder.times[n] - start).count();
            errors_us.push_back(at - static_cast<double>(n + 1) * music_tick_us);
        }
    }
    const auto worst = std::max_element(errors_us.begin(), errors_us.end());
    state.counters["tick_worst_number"] = static_cast<double>(worst - errors_us.begin() + 1);
    std::sort(errors_us.begin(), errors_us.end());
    double sum = 0;
    for (const double e : errors_us) sum += e;
    state.counters["tick_error_mean_us"] = sum / static_cast<double>(errors_us.size());
    state.counters["tick_error_median_us"] = errors_us[errors_us.size() / 2];
    state.counters["tick_error_p99_us"] = errors_us[errors_us.size() * 99 / 100];
    state.counters["tick_error_max_us"] = errors_us.back();
    state.counters["tick_error_min_us"] = errors_us.front();
}
BENCHMARK(BM_ClockThreadTickEdges)->Arg(1200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kax
