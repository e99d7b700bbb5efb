#include "screenshots/story_play.hpp"

#include <stdexcept>
#include <string_view>

#include "backends/sim/sim_platform.hpp"
#include "backends/terminal/key_decoder.hpp"
#include "frame/frame.hpp"

namespace kax::shots {

namespace {

constexpr uint64_t ticks_between_steps = 100;  // long past the jingle and the timed waits

constexpr std::string_view left = "\x1b[D";
constexpr std::string_view ins = "\x1b[2~";
// How long the title's jingle holds the story, with a margin, before its wait takes a key.
constexpr std::chrono::milliseconds jingle_foreground{1200};

std::string repeated(std::string_view keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += keys;
    return out;
}

uint64_t step_time(std::size_t step) {
    return system_ticks(ticks_between_steps * (step + 1));
}

// The key presses the bytes stand for, as the terminal's decoder makes them.
void send_keys(SimPlatform& sim, uint64_t time, const std::string& keys) {
    KeyDecoder decoder;
    std::vector<KeyOutput> decoded;
    decode_bytes(decoder, {reinterpret_cast<const uint8_t*>(keys.data()), keys.size()}, decoded);
    if (decoder_waiting(decoder)) decode_timeout(decoder, decoded);
    for (const KeyOutput& key : decoded) {
        if (!key.event.release) sim.tap(time, key.event.key, key.stroke);
    }
}

}  // namespace

const std::vector<Step>& story_play() {
    static const std::vector<Step> steps = {
        {.keys = " ", .shot = Shot::window, .file = "title.png", .hold = jingle_foreground},
        {.keys = " "},  // the briefing
        {.keys = " "},  // the weapon menu below it
        {.keys = " "},  // the problem menu
        // The first answer line opens with the four page keys (spaces) queued.
        {.keys = "SPRÄNGA ALLIHOPA" + repeated(left, 8) + std::string(ins) + "HELA "},
        {.keys = "\r", .shot = Shot::window, .file = "answer-line.png"},
        // The first answer shown behind "DU ".
        {.keys = "1\r", .shot = Shot::terminal, .file = "terminal.png"},
        {.keys = " "},
        {.keys = "DRICKA ÖL\r"},
        {.keys = " ", .shot = Shot::window, .file = "game-over.png"},
    };
    return steps;
}

std::vector<ScreenPicture> play_on_sim(const std::vector<Step>& steps) {
    SimPlatform sim;
    for (std::size_t i = 0; i < steps.size(); ++i) send_keys(sim, step_time(i), steps[i].keys);
    try {
        run_program(sim.platform());
    } catch (const BlockedForever& blocked) {
        throw std::runtime_error(std::string("the story blocked: ") + blocked.what());
    }
    std::vector<ScreenPicture> waited_on;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (sim.present_times.empty() || sim.present_times.back() < step_time(i)) {
            throw std::runtime_error("the story ended before step " + std::to_string(i + 1) +
                                     " of the play:\n" + sim.dump());
        }
        waited_on.push_back(sim.screen_at(step_time(i) - 1));
    }
    return waited_on;
}

}  // namespace kax::shots
