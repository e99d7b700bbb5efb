#pragma once
// The run-time record: the one state record of every module, and the platform they run on.
#include "console/keyboard.hpp"
#include "console/streams.hpp"
#include "console/text_screen.hpp"
#include "frame/frame.hpp"
#include "platform/platform.hpp"
#include "sound/sound.hpp"
#include "story/story.hpp"

namespace kax {

struct Runtime final : CoreEvents {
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

    // The event sources reach the modules through these (see CoreEvents).
    void key_event(const KeyEvent& event, const std::optional<Keystroke>& stroke) override;
    bool timer_wanted() const override;
    void timer_tick() override;
    void music_tick() override;
};

// The one way the core waits: present the screen, then block in the platform until done().
void block_until(Runtime& rt, const std::function<bool()>& done);

}  // namespace kax
