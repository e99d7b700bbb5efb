#pragma once
// The keyboard and clock hooks: what the event sources call, routed straight down to the
// modules (the keyboard, the tune player, the close flag). The calls come from the sources'
// own threads and do only flag and queue work. The frame installs them.
#include <optional>

#include "platform/platform.hpp"

namespace kax {

struct Runtime;

class Hooks final : public CoreEvents {
  public:
    explicit Hooks(Runtime& rt) : rt_(rt) {}

    // The keyboard's rules first; a passed-on press queues its keystroke.
    void key_event(const KeyEvent& event, const std::optional<Keystroke>& stroke) override;
    bool timer_wanted() const override;
    void timer_tick() override;
    void music_tick() override;
    void close_request() override;

  private:
    Runtime& rt_;
};

}  // namespace kax
