#pragma once
// The pictures the window shows for the story's pages, from the same core played on the sim
// and the window's rasteriser, as the window's sharp stretch shows them at the window's
// size; and the waits for the window to show them.
#include <chrono>
#include <string>

#include "e2e/xvfb_harness.hpp"
#include "platform/display.hpp"

namespace kax::test {

// The jingle's first note holds the story for under half a second; a second a try.
inline constexpr int shift_attempts = 5;

// The pictures the story shows for the keys of the end-to-end tests.
struct StoryPictures {
    ScreenPicture title, briefing, weapons, problems, answer_line, typed, break_report;
};
StoryPictures story_pictures();

// Whether a window's pixels show the picture, in any of its blink phases; why not otherwise.
bool image_shows(const Image& image, const ScreenPicture& picture, std::string& why);

// Waits until the window shows the picture, in any of its blink phases; why not otherwise.
bool shows(const WindowRun& run, const ScreenPicture& picture, std::chrono::milliseconds within,
           std::string& why);
void expect_shows(const WindowRun& run, const ScreenPicture& picture, const char* what);

// Shift alone: one press and its release. (`xdotool key Shift_R` presses both Shift keys
// under the Swedish layout.)
void press_shift(const WindowRun& run);

// Shift until the briefing shows (the title's wait may not have begun yet); false if it
// never does.
bool turn_the_title(const WindowRun& run, const StoryPictures& pictures, std::string& why);

}  // namespace kax::test
