#pragma once
// The real kax in a pseudo-terminal, played by the same steps as the sim, read back through
// libvterm: before each step's keys the terminal must show what the sim showed there.
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "screenshots/story_play.hpp"

namespace kax::shots {

struct TerminalScreen {
    ScreenPicture picture;  // the terminal's cells on the screen the step waits on
    std::string error;      // empty when the terminal showed every screen in time
};

// Plays steps[0 .. step) and returns the screen step `step` waits on; `expected` holds the
// sim's screens of the same steps.
TerminalScreen play_in_terminal(const char* program, const std::vector<Step>& steps,
                                const std::vector<ScreenPicture>& expected, std::size_t step);

}  // namespace kax::shots
