#include "backends/window/sdl_video.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

#include "platform/raster.hpp"

namespace kax {

namespace {

constexpr char window_title[] = "KÄX";
constexpr int picture_pitch = raster_width * static_cast<int>(sizeof(uint32_t));

SDL_Texture* new_texture(SDL_Renderer* renderer, int access, PixelSize size, SDL_ScaleMode mode) {
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, size.width, size.height);
    if (t != nullptr) SDL_SetTextureScaleMode(t, mode);
    return t;
}

void destroy(SDL_Texture*& texture) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
}

// Without a display SDL falls back on drivers that show nothing: a game in them would wait
// for keys nobody can press. They count only when asked for by name.
bool shows_nothing(const char* driver) {
    const std::string_view d = driver != nullptr ? driver : "";
    return (d == "offscreen" || d == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr;
}

PixelSize desktop_size() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return shown_picture_size;
    return {usable.w, usable.h};
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::open(std::string& error) {
    // The window handles SIGINT itself, and a text adventure leaves the screen saver be.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A present must not wait for the monitor: a key's page shows within its frame.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Mesa's software GL (no GPU, a virtual X server) would wake a worker thread per core
    // for every 720x400 frame; one frame is well within the loop's own thread. Unless set.
    setenv("LP_NUM_THREADS", "0", 0);
    std::unique_ptr<SdlVideo> v(new SdlVideo);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    v->video_on_ = true;
    if (shows_nothing(SDL_GetCurrentVideoDriver())) {
        error = "cannot open a window: no display to show it on (DISPLAY, WAYLAND_DISPLAY)";
        return nullptr;
    }
    const PixelSize size = starting_window_size(desktop_size());
    v->window_ =
        SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                         size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (v->window_ != nullptr) v->renderer_ = SDL_CreateRenderer(v->window_, -1, 0);
    if (v->renderer_ == nullptr || !v->make_textures(error)) {
        if (error.empty()) error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_StartTextInput();
    return v;
}

SdlVideo::~SdlVideo() {
    destroy(enlarged_);
    destroy(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_on_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlVideo::make_textures(std::string& error) {
    picture_ = new_texture(renderer_, SDL_TEXTUREACCESS_STREAMING, {raster_width, raster_height},
                           SDL_ScaleModeNearest);
    if (picture_ == nullptr) error = std::string("cannot draw in the window: ") + SDL_GetError();
    return picture_ != nullptr;
}

void SdlVideo::draw(std::span<const uint32_t> pixels, uint8_t border) {
    SDL_UpdateTexture(picture_, nullptr, pixels.data(), picture_pitch);
    PixelSize output{};
    SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    const PixelRect box = letterbox(output);
    const Prescale by = sharp_prescale({box.width, box.height});
    if (enlarged_ == nullptr || by != enlarged_by_) {
        destroy(enlarged_);
        enlarged_ = new_texture(renderer_, SDL_TEXTUREACCESS_TARGET, prescaled_size(by),
                                SDL_ScaleModeLinear);
        enlarged_by_ = by;
    }
    const uint32_t colour = argb_pixel(border);
    SDL_SetRenderDrawColor(renderer_, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                           SDL_ALPHA_OPAQUE);
    // A renderer without target textures shows the raster by nearest neighbour alone.
    SDL_Texture* shown = picture_;
    if (enlarged_ != nullptr && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        shown = enlarged_;
    }
    SDL_RenderClear(renderer_);
    const SDL_Rect to{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, shown, nullptr, &to);
    SDL_RenderPresent(renderer_);
}

void SdlVideo::toggle_full_screen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace kax
