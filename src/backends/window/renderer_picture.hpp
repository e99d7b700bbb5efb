#pragma once
// The window's pixels through an SDL renderer, for the window systems whose windows SDL gives
// no pixels of their own (Wayland): a texture as large as the window's pixels, which are
// more than its size on a scaled output, so that the picture is made there at the scale and
// stays sharp. The changed part is handed over and the whole texture shown, one to one.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/geometry.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kax {

class RendererPicture {
  public:
    // None, and why, when the window can have no renderer.
    static std::unique_ptr<RendererPicture> open(SDL_Window* window, std::string& why);
    ~RendererPicture();
    RendererPicture(const RendererPicture&) = delete;
    RendererPicture& operator=(const RendererPicture&) = delete;

    // The window's size in pixels.
    PixelSize size() const;
    // Shows the pixels (ARGB8888, `pitch` pixels a row) of a picture of that size, of which
    // the part `made` is new.
    void put(const uint32_t* pixels, int pitch, PixelSize size, PixelRect made);

  private:
    RendererPicture() = default;

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    PixelSize texture_size_{};
};

}  // namespace kax
