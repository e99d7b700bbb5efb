#pragma once
// The story's record: its three answers and the step it stands on.
#include <cstdint>
#include <string>

namespace kax {

struct StoryState {
    std::string answer1;
    std::string answer2;
    std::string answer3;
    uint16_t step = 0;  // the step running now; reports give it as their address
};

}  // namespace kax
