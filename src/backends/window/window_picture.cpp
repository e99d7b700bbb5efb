#include "backends/window/window_picture.hpp"

#include <SDL.h>

#include <new>

namespace kax {

namespace {

// How soon to look again whether the window manager has given the window its new size.
constexpr auto resize_retry = std::chrono::milliseconds(15);

}  // namespace

WindowPicture::WindowPicture(const VgaFont& font, SdlVideo& video)
    : font_(font), video_(video), pixels_(raster_pixels), blink_origin_(Clock::now()) {}

void WindowPicture::window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            visible_ = false;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            visible_ = true;
            lost_ = true;
            break;
        default:
            break;
    }
}

// A draw to retry counts only while the window shows: hidden, nothing is drawn, and a retry
// time gone by would wake the loop at once, again and again.
std::optional<WindowPicture::Clock::time_point> WindowPicture::next_deadline(
    Clock::time_point now) const {
    if (!visible_) return std::nullopt;
    std::optional<Clock::time_point> deadline = retry_at_;
    if (const std::optional<int64_t> blink = next_blink_change(shown_, blink_time(now))) {
        const Clock::time_point at = blink_origin_ + std::chrono::microseconds(*blink);
        if (!deadline || at < *deadline) deadline = at;
    }
    return deadline;
}

void WindowPicture::draw_when_needed(Clock::time_point now) {
    if (needs_drawing(now)) draw(now);
}

int64_t WindowPicture::blink_time(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - blink_origin_).count();
}

bool WindowPicture::needs_drawing(Clock::time_point now) const {
    if (!visible_ || (retry_at_ && now < *retry_at_)) return false;
    if (lost_ || !drawn_once_ || shown_ != drawn_) return true;
    const int64_t t = blink_time(now);
    return next_blink_change(shown_, t).has_value() && blink_phases_at(t) != drawn_phases_;
}

// Only the cells that look different from what was drawn are drawn again.
void WindowPicture::draw(Clock::time_point now) {
    const BlinkPhases phases = blink_phases_at(blink_time(now));
    const CellArea changed =
        drawn_once_ ? changed_cells(drawn_, drawn_phases_, shown_, phases) : whole_screen;
    rasterise_area(shown_, font_, phases, changed, pixels_);
    try {
        if (!video_.draw(pixels_, changed, shown_.border, lost_)) {
            drawn_once_ = false;  // all of it once the window has its size
            lost_ = true;
            retry_at_ = now + resize_retry;
            return;
        }
    } catch (const std::bad_alloc&) {
        drawn_once_ = false;  // drawn again whole at the next turn
        lost_ = true;
        return;
    }
    drawn_ = shown_;
    drawn_phases_ = phases;
    drawn_once_ = true;
    lost_ = false;
    retry_at_.reset();
}

}  // namespace kax
