#pragma once
// The X display and window under an SDL window, for what the window asks of X itself.
#include <X11/Xlib.h>

#include <optional>

struct SDL_Window;

namespace kax {

struct XWindow {
    ::Display* display = nullptr;
    ::Window window = 0;
};

// None where the window is not on X.
std::optional<XWindow> x_window_of(SDL_Window* window);

}  // namespace kax
