#pragma once
#include <chrono>

namespace kax::test {

// The title shows while the jingle's first note still holds the story; only the wait that
// follows takes a key press (a device being opened meanwhile makes no wake-up).
inline constexpr auto jingle_foreground = std::chrono::milliseconds(1200);

}  // namespace kax::test
