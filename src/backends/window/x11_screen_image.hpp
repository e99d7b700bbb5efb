#pragma once
// The window drawn through Xlib in its X screen's own format, where SDL's window surface does
// not take the screen's pixels (an 8-bit colour map, 30-bit TrueColor): the changed part of
// the ARGB8888 picture is converted (screen_pixels) a strip at a time, sent with XPutImage to
// a pixmap the window's size (it follows resizes) and shown by one copy. On a screen with a colour
// map the 16 PC colours are allocated there: in the default map when the window is on the default
// visual, so that they show right whether or not a window manager installs maps; in the window's
// own where the default has no room. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/window/pixel_output.hpp"
#include "backends/window/screen_pixels.hpp"
#include "platform/geometry.hpp"

struct SDL_Window;
typedef struct _XDisplay Display;
typedef struct _XGC* GC;
struct _XImage;

namespace kax {

// Whether SDL's own window surface takes the window's pixels: on X, a TrueColor or
// DirectColor visual that SDL has a pixel format for (16 and 24 bits). True off X.
bool sdl_surface_takes(SDL_Window* window);

// The id of the X screen's default visual, in the form SDL_HINT_VIDEO_X11_WINDOW_VISUALID
// takes, where the window is on another (SDL prefers DirectColor, then TrueColor, of the
// screen's depth); none where it is on the default, or not on X.
std::optional<std::string> default_visual_elsewhere(SDL_Window* window);

class X11ScreenImage final : public PixelOutput {
  public:
    // Ready to draw the X window on its visual; nullptr and why, in a player's words, where
    // the window cannot be drawn there (fewer than 8 bits, a DirectColor visual, pixels of
    // an odd size, a colour map with no room for the 16 colours).
    static std::unique_ptr<X11ScreenImage> open(SDL_Window* window, std::string& why);
    ~X11ScreenImage() override;
    X11ScreenImage(const X11ScreenImage&) = delete;
    X11ScreenImage& operator=(const X11ScreenImage&) = delete;

    // Converts a part of the picture (`pitch` pixels from one row to the next, the window's
    // size) into the image and sends it to the window.
    void put(const uint32_t* picture, int pitch, PixelSize size, PixelRect part) override;

  private:
    X11ScreenImage() = default;
    bool allocate_colours(unsigned long map);
    void free_colours();
    void make_image(PixelSize size);

    ::Display* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long visual_id_ = 0;
    int depth_ = 0;
    int bytes_per_pixel_ = 0;
    int scanline_pad_ = 0;
    ScreenPixels pixels_;
    unsigned long colour_map_ = 0;        // where colours_ are allocated; 0: none
    std::vector<unsigned long> colours_;  // the cells of the 16 PC colours
    ::GC gc_ = nullptr;
    std::unique_ptr<_XImage, void (*)(_XImage*)> image_{nullptr, nullptr};  // a strip
    std::vector<char> image_bytes_;
    unsigned long pixmap_ = 0;  // in the server: the strips of a frame, shown whole
    PixelSize window_size_{};   // of the pixmap
};

}  // namespace kax
