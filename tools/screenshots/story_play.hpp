#pragma once
// One play of the story, written as the keys a terminal sends (UTF-8 text and escape
// sequences), a step for each time the story waits. The sim plays it through the terminal's
// own key decoder, so kax in a pseudo-terminal can be played the same way and is expected to
// show the same screens.
#include <chrono>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace kax::shots {

// Which picture is taken of the screen a step waits on, before its keys.
enum class Shot { none, window, terminal };

struct Step {
    std::string keys{};  // sent once the screen before them shows
    Shot shot = Shot::none;
    std::string file{};  // the picture's file name, for a shot
    // A real terminal waits this long before the keys: the title holds the story while the
    // jingle's first note sounds, and a key then would go to the first answer instead of
    // ending the page's wait.
    std::chrono::milliseconds hold{0};
};

// From the title page to the end: the four page waits, the first answer edited (typed, the
// cursor moved back, insert mode, more typed), the second and third answers, GAME OVER.
const std::vector<Step>& story_play();

// Plays the steps on the sim platform, one each 100 system ticks; the screen each step
// waits on, in order. Throws std::runtime_error with the screen when the story blocks or
// ends before a step.
std::vector<ScreenPicture> play_on_sim(const std::vector<Step>& steps);

}  // namespace kax::shots
