#pragma once
// The window's pixels through an SDL renderer, for the window systems whose windows SDL gives
// no pixels of their own (Wayland): a texture as large as the window's pixels, which are
// more than its size on a scaled output, so that the picture is made there at the scale and
// stays sharp. The changed part is handed over and the whole texture shown, one to one.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "backends/window/pixel_output.hpp"
#include "platform/geometry.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kax {

class RendererPicture final : public PixelOutput {
  public:
    // None, and why, when the window can have no renderer.
    static std::unique_ptr<RendererPicture> open(SDL_Window* window, std::string& why);
    ~RendererPicture() override;
    RendererPicture(const RendererPicture&) = delete;
    RendererPicture& operator=(const RendererPicture&) = delete;

    void put(const uint32_t* picture, int pitch, PixelSize size, PixelRect part) override;

  private:
    RendererPicture() = default;

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    PixelSize texture_size_{};
};

}  // namespace kax
