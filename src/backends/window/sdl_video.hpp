#pragma once
// The window itself: SDL's video subsystem, one resizable window and its renderer, and the
// textures that bring the 720x400 raster to the window at 4:3. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/geometry.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kax {

class SdlVideo {
  public:
    // Initialises SDL's video (and no other subsystem) and opens the window at the largest
    // whole multiple of 720x540 the desktop holds; nullptr and the reason when it cannot.
    static std::unique_ptr<SdlVideo> open(std::string& error);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Shows raster_pixels ARGB8888 pixels: a whole-number nearest-neighbour enlargement,
    // smoothed only from there to the letterbox, the rest of the window in the border colour.
    void draw(std::span<const uint32_t> pixels, uint8_t border);
    // Full screen on the desktop's own mode, or back to the window.
    void toggle_full_screen();

  private:
    SdlVideo() = default;
    bool make_textures(std::string& error);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;   // the raster, streamed
    SDL_Texture* enlarged_ = nullptr;  // the raster enlarged by whole factors
    Prescale enlarged_by_{};
    bool video_on_ = false;
};

}  // namespace kax
