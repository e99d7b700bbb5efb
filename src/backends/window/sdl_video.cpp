#include "backends/window/sdl_video.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "backends/window/environment_value.hpp"
#include "backends/window/renderer_picture.hpp"
#include "backends/window/session_bus.hpp"
#include "backends/window/wayland_display.hpp"
#include "backends/window/window_icon.hpp"
#include "backends/window/x11_desktop.hpp"
#include "backends/window/x11_screen_image.hpp"

namespace kax {

namespace {

constexpr char window_title[] = "KÄX";

// Drivers that show nothing: a game in them would wait for keys nobody can press. They
// count only when asked for by name (SDL_VIDEODRIVER).
constexpr std::string_view drivers_showing_nothing[] = {"offscreen", "dummy", "evdev"};

bool shows_nothing(std::string_view driver) {
    for (const std::string_view d : drivers_showing_nothing) {
        if (driver == d) return true;
    }
    return false;
}

// Wayland's library finds its display through XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a
// path of its own or a socket is handed over; without either it can only say so on
// standard error.
bool wayland_reachable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return environment_value("XDG_RUNTIME_DIR") != nullptr ||
           environment_value("WAYLAND_SOCKET") != nullptr ||
           (display != nullptr && display[0] == '/');
}

// How long a compositor may take to tell what it has before the window passes it over.
constexpr auto wayland_look_limit = std::chrono::seconds(2);

// A window's connection and its helpers take a few descriptors beside the program's own.
constexpr int descriptors_a_window_takes = 4;

// Why the window cannot open when the limit on open files leaves it too few descriptors.
std::optional<std::string> too_few_descriptors() {
    std::vector<int> taken;
    while (static_cast<int>(taken.size()) < descriptors_a_window_takes) {
        const int fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) break;
        taken.push_back(fd);
    }
    const bool too_few = static_cast<int>(taken.size()) < descriptors_a_window_takes;
    const int error = errno;
    for (const int fd : taken) ::close(fd);
    if (!too_few || error != EMFILE) return std::nullopt;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return "too many open files: the limit of " + std::to_string(limit.rlim_cur) +
           " (ulimit -n) leaves a window too few";
}

std::string no_window(const std::string& why) {
    return "cannot open a window: " + why;
}

// What the compositor was found to be, looked at once, when Wayland is a choice.
class WaylandChoice {
  public:
    // Whether SDL can start on the compositor without being crashed by it; why not in
    // `refusal` when it was reached and cannot.
    bool usable() {
        look();
        return look_.reach == WaylandReach::answered && look_.missing.empty();
    }
    // Whether X's pictures would be enlarged there by the compositor.
    bool scales_up() {
        look();
        return look_.reach == WaylandReach::answered && look_.largest_scale > 1;
    }
    const std::string& refusal() const { return refusal_; }

  private:
    void look() {
        if (looked_) return;
        looked_ = true;
        look_ = look_at_wayland(wayland_look_limit);
        // A compositor that is not there says nothing: X may be.
        if (look_.reach == WaylandReach::silent)
            refusal_ = "the Wayland compositor does not answer";
        if (!look_.missing.empty()) refusal_ = look_.missing;
    }

    bool looked_ = false;
    WaylandLook look_;
    std::string refusal_;
};

// Over the environment's SDL_VIDEODRIVER, which SDL would take even when it is empty, and
// then start on every driver in its own order, Wayland's too.
bool start_driver(const std::string& driver) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, nullptr, SDL_HINT_OVERRIDE);
    return started;
}

// SDL's drivers in the order to try them. Where both X and Wayland are there, X first: the
// window's pixels go to the X server as they are, with no GL, for the least memory and time;
// but Wayland first where the compositor scales its outputs, since it would enlarge X's
// picture and blur it.
std::vector<std::string> drivers_to_try(WaylandChoice& wayland) {
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
    const auto x = std::find(drivers.begin(), drivers.end(), "x11");
    const auto w = std::find(drivers.begin(), drivers.end(), "wayland");
    if (x < w && w != drivers.end() && environment_value("DISPLAY") != nullptr &&
        wayland_reachable() && wayland.scales_up()) {
        std::rotate(x, w, w + 1);
    }
    return drivers;
}

// SDL's video subsystem on the first of its drivers that can show a window; the reason
// when none can.
bool start_video(std::string& error) {
    pass_over_wakeups_to_gone_windows();
    WaylandChoice wayland;
    if (const char* named = environment_value("SDL_VIDEODRIVER")) {
        if (std::string_view(named) == "wayland" && !wayland.usable()) {
            error = no_window(wayland.refusal().empty() ? "no Wayland compositor to be reached"
                                                        : wayland.refusal());
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        error = no_window(SDL_GetError());
        return false;
    }
    for (const std::string& driver : drivers_to_try(wayland)) {
        if (shows_nothing(driver)) continue;
        if (driver == "wayland" && !(wayland_reachable() && wayland.usable())) continue;
        if (start_driver(driver)) return true;
    }
    // A display that is there but cannot be reached says why (a limit on open files, a
    // compositor that lacks what a window needs).
    if (const std::optional<std::string> refusal = x_display_refusal()) {
        error = no_window(*refusal);
    } else if (const std::optional<std::string> few = too_few_descriptors()) {
        error = no_window(*few);
    } else if (!wayland.refusal().empty()) {
        error = no_window(wayland.refusal());
    } else {
        error = no_window("no display to show it on (DISPLAY, WAYLAND_DISPLAY)");
    }
    return false;
}

// The display's area less its panels; the whole display, or 1x, where SDL cannot tell.
PixelRect work_area() {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) return {r.x, r.y, r.w, r.h};
    if (SDL_GetDisplayBounds(0, &r) == 0 && r.w > 0 && r.h > 0) return {r.x, r.y, r.w, r.h};
    return {0, 0, shown_picture_size.width, shown_picture_size.height};
}

void set_icon(SDL_Window* window) {
    std::optional<IconImage> icon = read_rgba_png(window_icon_png());
    if (!icon) return;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(icon->pixels.data(), icon->width, icon->height, 32,
                                           icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return;
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
}

// The window system's own pixels are those of the raster: drawn on directly.
bool drawn_on_directly(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
           s->format->format == SDL_PIXELFORMAT_RGB888;
}

void free_surface(SDL_Surface* s) {
    SDL_FreeSurface(s);
}

// Whether SDL's video runs on X, where the window asks the X server itself for what SDL
// does not tell.
bool on_x() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::string_view(driver) == "x11";
}

SDL_Rect sdl_rect(PixelRect r) {
    return {r.x, r.y, r.width, r.height};
}

// Of the window system's own events only a grab of the keyboard is wanted; the rest are
// dropped before they are queued. SDL wakes its waiting loop for each event queued while it
// waits by sending itself a message through the X server, and that message comes back as
// another such event: kept, they would wake the loop thousands of times a second, for
// seconds on a busy machine.
int keep_event(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    return event->syswm.msg != nullptr && keyboard_grabbed_away(*event->syswm.msg) ? 1 : 0;
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::open(std::string& error) {
    // The window handles SIGINT itself, and a text adventure leaves the screen saver be.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // On X the window's pixels go to the server as they are, not through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    start_no_session_bus();
    std::unique_ptr<SdlVideo> v(new SdlVideo);
    if (!start_video(error)) return nullptr;
    v->video_on_ = true;
    if (!v->make_window(error)) return nullptr;
    SDL_StartTextInput();
    // The window system's own events too: a grab of the keyboard is told only there.
    SDL_SetEventFilter(keep_event, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return v;
}

bool SdlVideo::make_window(std::string& error) {
    // Hidden until its size is known: the window manager tells the frame it will add.
    window_ = SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               shown_picture_size.width, shown_picture_size.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        error = no_window(SDL_GetError());
        return false;
    }
    const PixelRect area = work_area();
    const FrameExtents frame = frame_extents_before_showing(window_).value_or(FrameExtents{});
    const PixelSize size = starting_window_size({area.width, area.height}, frame);
    const PixelPoint at = centred_window_position(area, size, frame);
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, at.x, at.y);
    SDL_SetWindowMinimumSize(window_, smallest_window_size.width, smallest_window_size.height);
    set_icon(window_);
    set_window_name(window_, window_title);
    if (!in_screen_format_ && !sdl_surface_takes(window_)) {
        in_screen_format_ = true;
        if (remade_on_default_visual()) return make_window(error);
    }
    // Where SDL's window surface does not take the pixels they are made here: in the X
    // screen's own format, or, since SDL's Wayland gives a window no pixels of its own,
    // through a renderer's texture (GL, in software where there is no GPU) at the output's
    // scale.
    if (in_screen_format_ || !on_x()) {
        std::string why;
        if (in_screen_format_) {
            own_output_ = X11ScreenImage::open(window_, why);
        } else {
            own_output_ = RendererPicture::open(window_, why);
        }
        if (!own_output_) {
            error = no_window(why);
            return false;
        }
    }
    SDL_ShowWindow(window_);
    return true;
}

// SDL takes a DirectColor or TrueColor visual of the screen's depth where there is one; a
// window drawn in the screen's own format is made again on the default visual (unless a
// visual is named for SDL). True when the window is gone, to be made again.
bool SdlVideo::remade_on_default_visual() {
    const std::optional<std::string> visual = default_visual_elsewhere(window_);
    if (!visual || SDL_GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID) != nullptr) return false;
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual->c_str());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return true;
}

SdlVideo::~SdlVideo() {
    own_output_.reset();
    converted_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_on_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlVideo::has_keyboard_focus() const {
    return SDL_GetKeyboardFocus() == window_ && !focus_elsewhere(window_);
}

bool SdlVideo::draw(std::span<const uint32_t> raster, CellArea changed, uint8_t border, bool lost) {
    SDL_Surface* shown = own_output_ ? nullptr : SDL_GetWindowSurface(window_);
    if (shown == nullptr && !own_output_) return true;
    PixelSize size{};
    if (shown != nullptr) {
        size = {shown->w, shown->h};
    } else {
        SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
    }
    if (size != surface_size_ || lost) {
        const std::optional<PixelSize> real = x_window_size(window_);
        if (real && *real != size) return false;
    }
    SDL_Surface* target = shown;
    if (shown == nullptr || !drawn_on_directly(shown)) {
        if (!converted_ || converted_->w != size.width || converted_->h != size.height) {
            converted_ = {SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32,
                                                         SDL_PIXELFORMAT_ARGB8888),
                          free_surface};
            if (!converted_) return true;
            surface_size_ = {};
        }
        target = converted_.get();
    }
    PixelRect made{};
    if (size != surface_size_ || border != border_) {
        surface_size_ = size;
        border_ = border;
        box_ = letterbox(size);
        stretch_ = plan_sharp_stretch({box_.width, box_.height});
        stretch_rows_.reserve(stretch_room(stretch_));
        draw_whole(raster, target);
        made = {0, 0, size.width, size.height};
        lost = true;
    } else if (!changed.empty()) {
        const PixelRect area = shown_part(stretch_, raster_area_of(changed));
        auto* pixels = static_cast<uint32_t*>(target->pixels);
        const int pitch = target->pitch / static_cast<int>(sizeof(uint32_t));
        sharp_stretch(stretch_, raster, area, pixels + box_.y * pitch + box_.x, pitch,
                      stretch_rows_);
        made = {area.x + box_.x, area.y + box_.y, area.width, area.height};
    }
    if (lost) made = {0, 0, size.width, size.height};
    if (made.width <= 0 || made.height <= 0) return true;
    if (own_output_) {
        own_output_->put(static_cast<const uint32_t*>(target->pixels),
                         target->pitch / static_cast<int>(sizeof(uint32_t)), size, made);
        return true;
    }
    SDL_Rect rect = sdl_rect(made);
    if (target != shown) SDL_BlitSurface(target, &rect, shown, &rect);
    if (lost) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }
    return true;
}

void SdlVideo::draw_whole(std::span<const uint32_t> raster, SDL_Surface* target) {
    const uint32_t colour = argb_pixel(border_.value_or(0));
    SDL_FillRect(
        target, nullptr,
        SDL_MapRGB(target->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    auto* pixels = static_cast<uint32_t*>(target->pixels);
    const int pitch = target->pitch / static_cast<int>(sizeof(uint32_t));
    sharp_stretch(stretch_, raster, {0, 0, box_.width, box_.height},
                  pixels + box_.y * pitch + box_.x, pitch, stretch_rows_);
}

void SdlVideo::toggle_full_screen() {
    if (!on_x() || window_manager_runs(window_)) {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // No window manager to ask: SDL would take the display's size for the window's, which
    // the window never gets. The window covers the display itself, and comes back.
    if (windowed_) {
        SDL_SetWindowSize(window_, windowed_->width, windowed_->height);
        SDL_SetWindowPosition(window_, windowed_->x, windowed_->y);
        windowed_.reset();
        return;
    }
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) return;
    PixelRect was{};
    SDL_GetWindowPosition(window_, &was.x, &was.y);
    SDL_GetWindowSize(window_, &was.width, &was.height);
    windowed_ = was;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
}

void SdlVideo::show_pointer(bool shown) {
    if (shown == pointer_shown_) return;
    pointer_shown_ = shown;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace kax
