#pragma once
// What the window asks of an X desktop beyond what SDL offers: whether a window manager
// runs, the frame it will put around the window (asked before the window is shown, so that
// the window opens at a size that fits), and the window's name as ICCCM encodes WM_NAME.
// Where the window is not on X, each answers none and does nothing.
#include <optional>
#include <string>

#include "platform/geometry.hpp"

struct SDL_Window;
struct SDL_SysWMmsg;

namespace kax {

// True when a window manager runs on the window's X display (EWMH: _NET_SUPPORTING_WM_CHECK).
bool window_manager_runs(SDL_Window* window);

// The frame the window manager will put around the window, which is not yet shown; none
// without a window manager that answers _NET_REQUEST_FRAME_EXTENTS within a short time.
std::optional<FrameExtents> frame_extents_before_showing(SDL_Window* window);

// True when the X server has given the keyboard focus to another window: SDL hears of it
// a little later.
bool focus_elsewhere(SDL_Window* window);

// True for the window system's report that another client has taken the keyboard with a
// grab (a window manager's Alt+Tab): the window hears no key until it gives it back, and
// SDL says nothing of it. The report comes as an SDL_SYSWMEVENT's message.
bool keyboard_grabbed_away(const SDL_SysWMmsg& message);

// The window's size as the X server has it now: SDL takes a size it asked for (full screen)
// as the window's before the window manager has made it so.
std::optional<PixelSize> x_window_size(SDL_Window* window);

// WM_NAME in the form ICCCM asks for (Latin-1 STRING where the text fits it, else compound
// text), from UTF-8; _NET_WM_NAME is SDL's.
void set_window_name(SDL_Window* window, const std::string& utf8);

// Why a connection to the X display of DISPLAY cannot be made, when it cannot ("too many
// open files"); none when it can, or when DISPLAY is not set.
std::optional<std::string> x_display_refusal();

}  // namespace kax
