// What the page is expected to show and sound for a key script (story.keys): the same core
// played on the sim, each browser key made into key events by the page's own rules. Writes,
// into a folder: steps.txt (each step's picture, as the page's picture_code gives it, with
// "shot" where the canvas is compared), NAME-N.rgba (a shot's pixels at the canvas's size,
// one file for each blink phase), bell.raw (the bell's tone as a tone device sounds it:
// 48,000 Hz, mono, signed 16-bit) and status.txt (the exit status).
//
// web_reference SCRIPT FOLDER WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/sim/sim_platform.hpp"
#include "backends/web/browser_keys.hpp"
#include "backends/web/canvas_frame.hpp"
#include "backends/web/picture_code.hpp"
#include "backends/window/font_file.hpp"
#include "frame/frame.hpp"
#include "platform/bell_tone.hpp"
#include "platform/square_wave.hpp"

namespace {

using namespace kax;

constexpr uint64_t ticks_between_steps = 100;  // long past the jingle and the timed waits

struct KeyLine {
    std::string verb, code, key;
};

struct Step {
    std::string name;
    bool shot = false;
    std::vector<KeyLine> keys;
};

std::vector<Step> read_script(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#') continue;
        if (verb == "step") {
            Step s;
            std::string flag;
            words >> s.name >> flag;
            s.shot = flag == "shot";
            steps.push_back(s);
            continue;
        }
        KeyLine k{verb, {}, {}};
        words >> k.code >> k.key;
        if (k.key == "\\s") k.key = " ";
        if (steps.empty()) throw std::runtime_error(path + ": keys before the first step");
        steps.back().keys.push_back(k);
    }
    return steps;
}

// The modifiers a browser reports with each event, its own key counted in.
struct Flags {
    bool shift = false, ctrl = false, alt = false;
    void take(const std::string& code, bool down) {
        if (code.starts_with("Shift")) shift = down;
        if (code.starts_with("Control")) ctrl = down;
        if (code.starts_with("Alt")) alt = down;
    }
};

// What one browser event makes reaches the core together, as the page delivers it.
void deliver(SimPlatform& sim, BrowserKeyboard& keyboard, uint64_t time,
             const BrowserKeyInput& input) {
    std::vector<KeyOutput> outputs;
    browser_key_outputs(keyboard, input, outputs);
    sim.key_outputs(time, outputs);
}

void send(SimPlatform& sim, BrowserKeyboard& keyboard, Flags& flags, uint64_t time,
          const KeyLine& k, bool down, bool repeat = false) {
    flags.take(k.code, down);
    BrowserKeyInput input;
    input.type = down ? BrowserKeyInput::Type::key_down : BrowserKeyInput::Type::key_up;
    input.repeat = repeat;
    input.code = k.code;
    input.key = k.key;
    input.shift = flags.shift;
    input.ctrl = flags.ctrl;
    input.alt = flags.alt;
    input.num_lock = true;
    deliver(sim, keyboard, time, input);
}

// The page loses the focus: every held key let go.
void lose_focus(SimPlatform& sim, BrowserKeyboard& keyboard, Flags& flags, uint64_t time) {
    BrowserKeyInput input;
    input.type = BrowserKeyInput::Type::focus_lost;
    deliver(sim, keyboard, time, input);
    flags = Flags{};
}

uint64_t step_time(std::size_t step) {
    return system_ticks(ticks_between_steps * (step + 1));
}

// A shot's pixels in one blink phase, once for each picture the phases make.
void write_shot(const std::string& file, const ScreenPicture& picture, const VgaFont& font,
                PixelSize size, int64_t time, std::vector<std::vector<uint32_t>>& written) {
    CanvasFrame frame;
    draw_canvas(frame, picture, font, size, time);
    for (const auto& w : written) {
        if (w == frame.rgba) return;
    }
    written.push_back(frame.rgba);
    std::ofstream out(file + "-" + std::to_string(written.size() - 1) + ".rgba", std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.rgba.data()),
              static_cast<std::streamsize>(frame.rgba.size() * sizeof(uint32_t)));
}

// One time in each blink phase pair: the cursor's 8 frames and the characters' 16.
constexpr int64_t phase_times[] = {0, 120'000, 240'000, 360'000};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: web_reference SCRIPT FOLDER WIDTH HEIGHT\n";
        return 2;
    }
    try {
        const std::vector<Step> steps = read_script(argv[1]);
        const std::string folder = argv[2];
        const PixelSize size{std::atoi(argv[3]), std::atoi(argv[4])};
        const FontReading font = read_psf_file(std::string(console_font_path));
        if (!font.font) throw std::runtime_error(font.error);

        SimPlatform sim;
        BrowserKeyboard keyboard;
        Flags flags;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            for (const KeyLine& k : steps[i].keys) {
                if (k.verb == "blur") {
                    lose_focus(sim, keyboard, flags, step_time(i));
                    continue;
                }
                if (k.verb == "repeat") {
                    send(sim, keyboard, flags, step_time(i), k, true, true);
                    continue;
                }
                if (k.verb != "up") send(sim, keyboard, flags, step_time(i), k, true);
                if (k.verb != "down") send(sim, keyboard, flags, step_time(i), k, false);
            }
        }
        const int status = run_program(sim.platform());

        std::ofstream list(folder + "/steps.txt");
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const ScreenPicture& picture = sim.screen_at(step_time(i) - 1);
            list << steps[i].name << (steps[i].shot ? " shot " : " - ") << picture_code(picture)
                 << "\n";
            if (!steps[i].shot) continue;
            std::vector<std::vector<uint32_t>> written;
            for (const int64_t t : phase_times) {
                write_shot(folder + "/" + steps[i].name, picture, *font.font, size, t, written);
            }
        }
        list << "end - " << picture_code(sim.screen()) << "\n";
        std::ofstream bell(folder + "/bell.raw", std::ios::binary);
        for (uint64_t n = 0; n < bell_samples; ++n) {
            const int16_t s = tone_sample(bell_hz, n);
            bell.put(static_cast<char>(s & 0xFF)).put(static_cast<char>((s >> 8) & 0xFF));
        }
        std::ofstream(folder + "/status.txt") << status << "\n";
    } catch (const std::exception& e) {
        std::cerr << "web_reference: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
