/*
 * Turns the play of the story into PNG bytes, and checks or fills a folder with them.
 * make_pictures plays all steps on the sim first and then walks them by index, since screens[i] is
 * the screen step i waits on. A window shot is rasterised and stretched; a terminal shot is
 * rasterised from a terminal's own screen. The other two functions work on finished bytes and draw
 * nothing.
 */
#include "screenshots/shots.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/raster.hpp"
#include "screenshots/png.hpp"
#include "screenshots/story_play.hpp"
#include "screenshots/stretch.hpp"
#include "screenshots/terminal_play.hpp"

namespace kax::shots {

namespace {

// Both blink phases shown: blinking characters and the cursor as they are half the time.
Image raster_of(const ScreenPicture& picture, const VgaFont& font) {
    Image image(raster_width, raster_height);
    rasterise(picture, font, BlinkPhases{}, image.pixels);
    return image;
}

// A file that cannot be opened gives no bytes, so it differs from a drawn picture and counts as
// out of date.
std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Pictures make_pictures(const VgaFont& font, const char* kax_program) {
    Pictures out;
    const std::vector<Step>& steps = story_play();
    std::vector<ScreenPicture> screens;
    try {
        screens = play_on_sim(steps);
    } catch (const std::runtime_error& failure) {
        out.error = failure.what();
        return out;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].shot == Shot::window) {
            out.pictures.push_back(
                {steps[i].file, encode_png(as_shown(raster_of(screens[i], font)))});
        } else if (steps[i].shot == Shot::terminal) {
            const TerminalScreen terminal = play_in_terminal(kax_program, steps, screens, i);
            // Returns a fresh result, dropping the pictures drawn so far, so that an error comes
            // with none.
            if (!terminal.error.empty()) return {{}, terminal.error};
            out.pictures.push_back({steps[i].file, encode_png(raster_of(terminal.picture, font))});
        }
    }
    return out;
}

std::vector<std::string> stale_pictures(const std::filesystem::path& folder,
                                        const std::vector<Picture>& pictures) {
    std::vector<std::string> stale;
    for (const Picture& picture : pictures) {
        const std::filesystem::path path = folder / picture.file;
        const char* what = nullptr;
        if (!std::filesystem::exists(path)) {
            what = " is missing";
        } else if (file_bytes(path) != picture.png) {
            what = " is out of date: the game draws it differently now";
        } else {
            continue;
        }
        stale.push_back(path.string() + what +
                        "; run `make screenshots` and commit the new picture");
    }
    return stale;
}

std::string write_pictures(const std::filesystem::path& folder,
                           const std::vector<Picture>& pictures) {
    std::error_code failed;
    // A folder that is already there is no error, so the pictures can be written again over the
    // old ones.
    std::filesystem::create_directories(folder, failed);
    if (failed) return folder.string() + ": " + failed.message();
    for (const Picture& picture : pictures) {
        const std::filesystem::path path = folder / picture.file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture.png.data()),
                  static_cast<std::streamsize>(picture.png.size()));
        // Closing flushes what is still buffered, so a full disk may show only here; the test has
        // to come after it. A failed open or write leaves the stream failed too, so one test
        // covers all three.
        out.close();
        if (!out) return path.string() + ": could not be written";
    }
    return {};
}

}  // namespace kax::shots
