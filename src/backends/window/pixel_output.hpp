#pragma once
// Where the window's pixels go when SDL's window surface does not take them: through Xlib in
// an X screen's own format (x11_screen_image), or through a renderer where SDL gives a window
// no pixels of its own (renderer_picture, Wayland). Main thread only.
#include <cstdint>

#include "platform/geometry.hpp"

namespace kax {

class PixelOutput {
  public:
    virtual ~PixelOutput() = default;
    // Shows a part of the picture (ARGB8888, `pitch` pixels from one row to the next, the
    // window's size in pixels), the rest as it was.
    virtual void put(const uint32_t* picture, int pitch, PixelSize size, PixelRect part) = 0;
};

}  // namespace kax
