/*
 * Copies the changed part of a picture into a streaming texture kept between calls, then draws
 * that texture over the window with the renderer that open makes. The texture is made again when
 * the size changes; otherwise it still holds the parts not handed over.
 */
#include "backends/window/renderer_picture.hpp"

#include <SDL.h>

namespace kax {

std::unique_ptr<RendererPicture> RendererPicture::open(SDL_Window* window, std::string& why) {
    // The texture is shown one to one: no filter is to touch it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    std::unique_ptr<RendererPicture> picture(new RendererPicture);
    picture->renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (picture->renderer_ == nullptr) {
        why = SDL_GetError();
        return nullptr;
    }
    return picture;
}

RendererPicture::~RendererPicture() {
    // The texture goes first: destroying the renderer frees its textures too.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

void RendererPicture::put(const uint32_t* picture, int pitch, PixelSize size, PixelRect part) {
    if (texture_ == nullptr || texture_size_ != size) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
        texture_size_ = size;
        if (texture_ == nullptr) return;
        // A new texture holds nothing of the earlier picture, so the whole is uploaded.
        part = {0, 0, size.width, size.height};
    }
    const SDL_Rect rect{part.x, part.y, part.width, part.height};
    // The pitch comes in pixels and SDL wants bytes: at pitch 640 a part at (8, 2) starts 1288
    // pixels in, its rows 2560 bytes apart.
    SDL_UpdateTexture(texture_, &rect, picture + part.y * pitch + part.x,
                      pitch * static_cast<int>(sizeof(uint32_t)));
    // What a present leaves behind is undefined: the whole is copied every time.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

}  // namespace kax
