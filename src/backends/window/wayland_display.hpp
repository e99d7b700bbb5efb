#pragma once
// What the window asks of a Wayland compositor before SDL starts on it. SDL's Wayland start
// takes a compositor's word that it has what a window needs, and one without a seat
// (weston's headless back end) crashes it; so the globals are looked at first, on a
// connection of the window's own that is closed again. The look has a time limit: a
// compositor that accepts the connection and never answers cannot hold the start.
#include <chrono>
#include <string>

namespace kax {

// Whether a compositor could be reached, and whether it answered.
enum class WaylandReach { not_there, silent, answered };

struct WaylandLook {
    WaylandReach reach = WaylandReach::not_there;
    // The first global a window needs that the compositor does not offer, in a player's
    // words ("wl_seat: no keyboard"); empty when it offers them all.
    std::string missing;
    // The largest scale of its outputs: above 1, a picture from X through Xwayland would be
    // enlarged by the compositor, and blur.
    int largest_scale = 1;
};

// Connects to the compositor the environment names (WAYLAND_DISPLAY, XDG_RUNTIME_DIR) and
// reads its globals and its outputs' scales, for at most `limit`.
WaylandLook look_at_wayland(std::chrono::milliseconds limit);

}  // namespace kax
