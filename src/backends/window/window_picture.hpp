#pragma once
// What the window shows, on the SDL loop's thread: the newest picture the story presented,
// rasterised with the font into pixels and handed to the window where it, or the blink's
// phase, looks different from what was drawn; nothing while the window is hidden.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "backends/window/sdl_video.hpp"
#include "platform/display.hpp"
#include "platform/psf_font.hpp"
#include "platform/raster.hpp"

struct SDL_WindowEvent;

namespace kax {

class WindowPicture {
  public:
    using Clock = std::chrono::steady_clock;

    WindowPicture(const VgaFont& font, SdlVideo& video);

    // The newest picture presented.
    void take(const ScreenPicture& picture) { shown_ = picture; }
    // The window shown, hidden, exposed or resized.
    void window_event(const SDL_WindowEvent& event);
    // When the window is to be drawn again though nothing came: the next blink phase while
    // anything blinks, or a draw to retry; none while the window is hidden.
    std::optional<Clock::time_point> next_deadline(Clock::time_point now) const;
    // Draws what looks different now from what the window shows.
    void draw_when_needed(Clock::time_point now);

  private:
    int64_t blink_time(Clock::time_point t) const;
    bool needs_drawing(Clock::time_point now) const;
    void draw(Clock::time_point now);

    const VgaFont& font_;
    SdlVideo& video_;
    ScreenPicture shown_;  // the newest picture presented
    ScreenPicture drawn_;  // what pixels_ and the window show
    BlinkPhases drawn_phases_;
    bool drawn_once_ = false;
    bool visible_ = true;  // not minimised or hidden: only then is anything drawn
    bool lost_ = false;    // the window system lost what the window showed
    std::optional<Clock::time_point> retry_at_;  // the window's size lags
    std::vector<uint32_t> pixels_;
    const Clock::time_point blink_origin_;
};

}  // namespace kax
