#pragma once
// The run-time record: the one state record of every module and the platform they run
// on. Operations on each record live in its module.
#include <functional>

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

// Shows the text screen on the display, once the first screen operation has run.
void present_screen(Runtime& rt);

// Everything printed so far shows: what standard output kept back is written, then the
// screen is presented (the stream first: they show in the order they were printed).
void show_output(Runtime& rt);

// The one way the core waits: show_output, then block in the platform until done().
void block_until(Runtime& rt, const std::function<bool()>& done);

}  // namespace kax
