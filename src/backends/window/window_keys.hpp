#pragma once
// The window's key path, on the SDL loop's thread: SDL's key and text events paired into PC
// key actions (key_pairing), passed through the shortcut hold, made into key events by the PC
// keyboard rules and delivered once the loop has taken a batch of events. Alt+Enter is the
// window's own: it toggles full screen, and the core sees nothing of it.
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "backends/window/key_pairing.hpp"
#include "backends/window/sdl_video.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/shortcut_hold.hpp"

union SDL_Event;

namespace kax {

class WindowKeys {
  public:
    // Hands key events on to the core, in order.
    using Delivery = std::function<void(std::span<const KeyOutput>)>;

    WindowKeys(SdlVideo& video, Delivery deliver);

    // One SDL event, in SDL's order; those of no concern to the keys pass by.
    void take(const SDL_Event& event);
    // The queue is empty: a held modifier's release settles, a key down still waiting for its
    // text has none, and what is ready is delivered.
    void end_of_batch();
    // The break request (SIGINT), after the keys before it.
    void deliver_break();

  private:
    void pair(const SdlKeyInput& input);
    void hold_actions();
    void flush_into_hold();
    void focus_gone();
    void settle_release();
    void deliver_keys();

    SdlVideo& video_;
    Delivery deliver_;
    KeyPairing pairing_;
    ShortcutHold shortcut_hold_;
    std::optional<SdlKeyInput> release_to_settle_;  // a held modifier's release, this batch
    std::vector<PcKeyAction> actions_;              // paired, not yet through the hold
    std::vector<PcKeyAction> ready_;                // through the hold, to be delivered
    std::vector<KeyOutput> outputs_;
};

}  // namespace kax
