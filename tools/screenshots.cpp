// kax_screenshots: draws the README's pictures into a folder, or with --check tells which
// of the pictures there are no longer what the game draws (status 1), so CI can fail on them.
//
//   kax_screenshots FOLDER            write FOLDER/*.png
//   kax_screenshots --check FOLDER    compare, byte for byte
//
// Without Debian's console font nothing can be drawn: status 77, with a line that says so.
#include <iostream>
#include <string>
#include <string_view>

#include "backends/window/font_file.hpp"
#include "screenshots/shots.hpp"

namespace {

constexpr int status_ok = 0;
constexpr int status_failed = 1;
constexpr int status_usage = 2;
constexpr int status_no_font = 77;

int usage() {
    std::cerr << "usage: kax_screenshots [--check] FOLDER\n";
    return status_usage;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 + (check ? 1 : 0) || (!check && std::string_view(argv[1]).starts_with("-"))) {
        return usage();
    }
    const std::string folder = argv[argc - 1];

    const kax::FontReading reading = kax::read_psf_file(std::string(kax::console_font_path));
    if (!reading.font) {
        std::cerr << "kax_screenshots: " << reading.error
                  << " (the pictures are drawn with console-data's VGA font)\n";
        return status_no_font;
    }
    const kax::shots::Pictures made = kax::shots::make_pictures(*reading.font, KAX_BINARY);
    if (!made.error.empty()) {
        std::cerr << "kax_screenshots: " << made.error << "\n";
        return status_failed;
    }
    if (check) {
        const std::vector<std::string> stale = kax::shots::stale_pictures(folder, made.pictures);
        for (const std::string& line : stale) std::cerr << line << "\n";
        return stale.empty() ? status_ok : status_failed;
    }
    if (const std::string error = kax::shots::write_pictures(folder, made.pictures);
        !error.empty()) {
        std::cerr << "kax_screenshots: " << error << "\n";
        return status_failed;
    }
    for (const auto& picture : made.pictures) std::cout << folder << "/" << picture.file << "\n";
    return status_ok;
}
