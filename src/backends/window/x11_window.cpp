/*
 * Asks SDL for the window's native handles and yields them only under X11.
 */
#include "backends/window/x11_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace kax {

std::optional<XWindow> x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version first and fails if it is unset.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return XWindow{info.info.x11.display, info.info.x11.window};
}

}  // namespace kax
