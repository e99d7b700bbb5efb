// The table of key scripts for the page's player (differential_page.js): the browser's key
// events for each script's steps, and the comparison of the canvas, captured before a step's
// keys, with the sim's screen for the same keys.
//
// key_script_reference scripts
//     one line a script the page can play: its name
// key_script_reference keys NAME
//     "step" (or "step at-once") a step, then "key down|up CODE KEY" a key event (KEY "\s" is
//     a space; the page makes the modifiers from the keys held); last "end ended STATUS" or
//     "end waiting"
// key_script_reference compare NAME STEP WIDTH HEIGHT CAPTURE...
//     STEP counts from 1, or "end"; each capture is the canvas's RGBA pixels, gzipped. Prints
//     the difference and exits with 1 when the screen is not the sim's.
#include <zlib.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/key_scripts.hpp"
#include "e2e/shown_screen.hpp"

namespace {

using namespace kax;
using namespace kax::test;

constexpr int usage_status = 2;

int list_scripts() {
    for (const KeyScript& s : key_scripts()) {
        if (s.plays_on(Player::page)) std::cout << s.name << "\n";
    }
    return 0;
}

int list_keys(const KeyScript& script) {
    for (const ScriptStep& step : script.steps) {
        std::cout << "step" << (step.at_once ? " at-once" : "") << "\n";
        for (const Stroke& s : strokes_of(step.keys)) {
            for (const PcKeyAction& a : actions_of(s)) {
                const BrowserKey k = browser_key(a);
                std::cout << "key " << (k.down ? "down " : "up ") << k.code << " "
                          << (k.key == " " ? "\\s" : k.key) << "\n";
            }
        }
    }
    const SimPlay sim = play_on_sim(script);
    if (sim.ended) {
        std::cout << "end ended " << sim.status << "\n";
    } else {
        std::cout << "end waiting\n";
    }
    return 0;
}

struct GzClose {
    void operator()(gzFile file) const { gzclose_r(file); }
};

// A capture: the canvas's RGBA bytes, as 0xRRGGBB pixels.
Image read_capture(const std::string& path, int width, int height) {
    Image image;
    const std::unique_ptr<std::remove_pointer_t<gzFile>, GzClose> file(gzopen(path.c_str(), "rb"));
    if (!file) return image;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 4);
    if (gzread(file.get(), bytes.data(), static_cast<unsigned>(bytes.size())) !=
        static_cast<int>(bytes.size())) {
        return image;
    }
    image.width = width;
    image.height = height;
    image.pixels.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        image.pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 |
                               bytes[i + 2]);
    }
    return image;
}

int compare(const KeyScript& script, const std::string& step, int width, int height,
            const std::vector<std::string>& files) {
    const SimPlay sim = play_on_sim(script);
    const std::size_t index = step == "end" ? 0 : std::strtoul(step.c_str(), nullptr, 10);
    if (step != "end" && (index < 1 || index > sim.screens.size())) {
        std::cerr << "key_script_reference: no step " << step << "\n";
        return usage_status;
    }
    const ScreenPicture& expected = step == "end" ? sim.last : sim.screens[index - 1];
    std::vector<Image> captures;
    for (const std::string& f : files) captures.push_back(read_capture(f, width, height));
    const std::string difference =
        screen_difference(expected, shown_in_pixels(captures, expected, console_font()));
    if (difference.empty()) return 0;
    std::cout << difference;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 1 && args[0] == "scripts") return list_scripts();
        const KeyScript* script = args.size() >= 2 ? key_script(args[1]) : nullptr;
        if (script != nullptr && args.size() == 2 && args[0] == "keys") return list_keys(*script);
        if (script != nullptr && args.size() >= 6 && args[0] == "compare") {
            return compare(*script, args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                           {args.begin() + 5, args.end()});
        }
    } catch (const std::exception& e) {
        std::cerr << "key_script_reference: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: key_script_reference scripts | keys NAME | "
                 "compare NAME STEP WIDTH HEIGHT CAPTURE...\n";
    return usage_status;
}
