#pragma once
// The story: one fixed run of console operations from the title to GAME OVER.
#include <cstdint>
#include <string>

namespace kax {

struct Runtime;

struct StoryState {
    std::string answer1;
    std::string answer2;
    std::string answer3;
    uint16_t step = 0;  // the step running now; reports give it as their address
};

// The story's single entry; it ends the program and never returns.
[[noreturn]] void run_story(Runtime& rt);

}  // namespace kax
