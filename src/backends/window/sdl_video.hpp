#pragma once
// The window itself: SDL's video subsystem and one resizable window whose pixels are made
// here (the sharp stretch on the processor) and handed to the window system as they change.
// On X they go to the server as they are, through SDL's window surface or, on a screen whose
// pixels it does not take, in the screen's own format (x11_screen_image): no renderer, so no
// GPU and no software GL are needed, and a blink brings one cell to the screen. On Wayland,
// where SDL gives a window no pixels of its own, they go through a renderer's texture at the
// output's scale (renderer_picture). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backends/window/pixel_output.hpp"
#include "platform/geometry.hpp"
#include "platform/raster.hpp"
#include "platform/sharp_scale.hpp"

struct SDL_Window;
struct SDL_Surface;

namespace kax {

class SdlVideo {
  public:
    // Initialises SDL's video (and no other subsystem) and opens the window at the largest
    // half step of 720x540 that fits the work area with its frame; nullptr and the reason
    // when it cannot.
    static std::unique_ptr<SdlVideo> open(std::string& error);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Shows the raster (raster_pixels ARGB8888) in the 4:3 letterbox, the rest of the window
    // in the border colour. Only the changed cells are made again, unless the window's size
    // or the border changed; `lost` says the window system lost what the window showed
    // (exposed, shown again), and it is all handed over again. False when the window system
    // has not yet given the window the size SDL has for it: nothing is drawn, and the whole
    // is to be drawn a little later.
    bool draw(std::span<const uint32_t> raster, CellArea changed, uint8_t border, bool lost);
    // Full screen on the desktop's own mode, or back to the window. Without a window manager
    // to do it, the window itself covers the display and comes back.
    void toggle_full_screen();
    // The mouse pointer over the window: hidden while keys are typed, shown when it moves.
    void show_pointer(bool shown);
    // Whether the window has the keyboard focus, as SDL and the window system say now.
    bool has_keyboard_focus() const;

  private:
    SdlVideo() = default;
    bool make_window(std::string& error);
    bool remade_on_default_visual();
    void draw_whole(std::span<const uint32_t> raster, SDL_Surface* surface);

    SDL_Window* window_ = nullptr;
    bool video_on_ = false;
    PixelSize surface_size_{};  // of the surface last drawn on; {0, 0}: none yet
    std::optional<uint8_t> border_;
    PixelRect box_{};  // the letterbox in the surface
    SharpStretch stretch_;
    std::vector<uint32_t> stretch_rows_;  // room for sharp_stretch, kept from one draw to the next
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> converted_{nullptr, nullptr};
    // Where SDL's window surface does not take the pixels (an X screen's own format,
    // Wayland), they are made here from converted_.
    bool in_screen_format_ = false;
    std::unique_ptr<PixelOutput> own_output_;
    std::optional<PixelRect> windowed_;  // where the window stood before covering the display
    bool pointer_shown_ = true;
};

}  // namespace kax
