#pragma once
// The run-time record: the one state record of every module and the platform they run
// on. Operations on each record live in its module.
#include "core/frame_state.hpp"
#include "core/keyboard_state.hpp"
#include "core/screen_state.hpp"
#include "core/sound_state.hpp"
#include "core/story_state.hpp"
#include "core/stream_state.hpp"
#include "platform/platform.hpp"

namespace kax {

struct Runtime {
    explicit Runtime(Platform& platform) : platform(platform) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Platform& platform;
    TextScreen screen;
    KeyboardState keyboard;
    StreamState streams;
    SoundState sound;
    FrameState frame;
    StoryState story;
};

}  // namespace kax
