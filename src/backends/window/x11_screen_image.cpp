/*
 * Draws the window's picture straight through Xlib, for screens where SDL's own window surface
 * does not serve, which sdl_surface_takes finds out. X11ScreenImage::open studies the window's
 * visual, settles how a colour becomes a pixel, and either returns a ready object or says why not.
 * Each put then converts rows of the picture into a small client-side image, sends them strip by
 * strip to a pixmap as large as the window, and copies the finished part to the window. Image and
 * pixmap are made at the first put and again whenever the size changes. The display is borrowed,
 * so the object must go before the connection is closed.
 */
#include "backends/window/x11_screen_image.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <new>

#include "backends/window/x11_window.hpp"
#include "platform/display.hpp"

namespace kax {

namespace {

constexpr int fewest_bits = 8;
// The rows of the picture converted at a time: the image holds a strip, not the window.
constexpr int strip_rows = 64;

// visual_info fills in only `info`; the colour map and the screen are set when the visual is found
// through visual_of.
struct WindowVisual {
    XVisualInfo info{};
    Colormap colour_map = 0;  // the window's own
    Screen* screen = nullptr;
};

std::optional<WindowVisual> visual_info(::Display* d, VisualID id) {
    XVisualInfo wanted{};
    wanted.visualid = id;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(d, VisualIDMask, &wanted, &count);
    if (found == nullptr) return std::nullopt;
    WindowVisual v;
    // Copied out, because the list belongs to Xlib and is freed on the next line.
    v.info = *found;
    XFree(found);
    return v;
}

std::optional<WindowVisual> visual_of(const XWindow& x) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(x.display, x.window, &a) == 0) return std::nullopt;
    // The attributes give only a Visual; the depth, class and colour masks that open needs are
    // taken from the XVisualInfo found by its id.
    std::optional<WindowVisual> v = visual_info(x.display, XVisualIDFromVisual(a.visual));
    if (v) {
        v->colour_map = a.colormap;
        v->screen = a.screen;
    }
    return v;
}

// The visuals whose pixels are colour cells: PseudoColor, StaticColor and the greys.
bool has_colour_cells(int visual_class) {
    return visual_class != TrueColor && visual_class != DirectColor;
}

// A pixel of the depth in an image, as the server keeps it; none where it has no such format.
std::optional<XPixmapFormatValues> pixmap_format(::Display* d, int depth) {
    // The depth alone does not give the size of a pixel in memory: 24-bit pixels are commonly kept
    // in 32 bits.
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
    if (formats == nullptr) return std::nullopt;
    std::optional<XPixmapFormatValues> found;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) found = formats[i];
    }
    XFree(formats);
    return found;
}

// X wants 16 bits for each channel. Multiplying by 257 repeats the byte, so 0xAA becomes 0xAAAA
// and 0xFF becomes 0xFFFF, the full range.
unsigned short x_channel(uint32_t rgb, int shift) {
    constexpr unsigned short eight_to_sixteen_bits = 257;
    return static_cast<unsigned short>(((rgb >> shift) & 0xFF) * eight_to_sixteen_bits);
}

// The image's bytes are kept beside it, not freed by Xlib.
void destroy_image(_XImage* image) {
    // XDestroyImage would otherwise free the storage of the vector that holds the bytes.
    image->data = nullptr;
    XDestroyImage(image);
}

}  // namespace

bool sdl_surface_takes(SDL_Window* window) {
    const std::optional<XWindow> x = x_window_of(window);
    if (!x) return true;
    // SDL gives an 8-bit colour map an indexed surface whose palette is none of the map's.
    const std::optional<WindowVisual> v = visual_of(*x);
    // Where the visual cannot be read, the answer is left to SDL.
    if (v && has_colour_cells(v->info.c_class)) return false;
    // This makes SDL create the surface, so a true answer on X means that it really exists.
    return SDL_GetWindowSurface(window) != nullptr;
}

std::optional<std::string> default_visual_elsewhere(SDL_Window* window) {
    const std::optional<XWindow> x = x_window_of(window);
    XWindowAttributes a{};
    if (!x || XGetWindowAttributes(x->display, x->window, &a) == 0) return std::nullopt;
    Visual* on_default = DefaultVisualOfScreen(a.screen);
    if (a.visual == on_default) return std::nullopt;
    // The id as decimal text; none has been returned already where the window is on the default
    // visual or cannot be asked.
    return std::to_string(XVisualIDFromVisual(on_default));
}

std::unique_ptr<X11ScreenImage> X11ScreenImage::open(SDL_Window* window, std::string& why) {
    const std::optional<XWindow> x = x_window_of(window);
    const std::optional<WindowVisual> v = x ? visual_of(*x) : std::nullopt;
    if (!v) {
        why = "the X display does not tell what its screen is like";
        return nullptr;
    }
    const int depth = static_cast<int>(v->info.depth);
    if (depth < fewest_bits) {
        why = "the X screen has " + std::to_string(depth) +
              "-bit colour, and the window needs 8-bit colour or more";
        return nullptr;
    }
    // DirectColor passes each channel through a colour map, so the masks alone do not tell which
    // colour a pixel shows.
    if (v->info.c_class == DirectColor) {
        why = "the X screen's colours are DirectColor, which the window cannot draw in";
        return nullptr;
    }
    const std::optional<XPixmapFormatValues> format = pixmap_format(x->display, depth);
    // Pixels are written as whole bytes, at most four of them: 8, 16, 24 and 32 bits pass, while 4
    // or 12 do not.
    if (!format || format->bits_per_pixel % 8 != 0 || format->bits_per_pixel > 32) {
        why = "the X screen keeps its " + std::to_string(depth) +
              "-bit pixels in a form the window cannot draw in";
        return nullptr;
    }
    std::unique_ptr<X11ScreenImage> image(new X11ScreenImage);
    image->display_ = x->display;
    image->window_ = x->window;
    image->visual_id_ = v->info.visualid;
    image->depth_ = depth;
    image->bytes_per_pixel_ = format->bits_per_pixel / 8;
    image->scanline_pad_ = format->scanline_pad;
    if (has_colour_cells(v->info.c_class)) {
        const Colormap default_map = DefaultColormapOfScreen(v->screen);
        const bool on_default = v->info.visual == DefaultVisualOfScreen(v->screen);
        // A colour map belongs to one visual, so the default map can serve only a window on the
        // default visual. If it is full, allocate_colours has given back what it got, and the
        // window's own map is tried next.
        if (on_default && image->allocate_colours(default_map)) {
            XSetWindowColormap(x->display, x->window, default_map);
        } else if (!image->allocate_colours(v->colour_map)) {
            why = "the X screen's colour map has no room left for the window's 16 colours";
            return nullptr;
        }
        std::array<uint32_t, 16> cells{};
        // The cells are in the order of pc_palette, since allocate_colours adds one for each
        // entry.
        std::copy(image->colours_.begin(), image->colours_.end(), cells.begin());
        image->pixels_ = colour_cell_pixels(cells);
    } else {
        // The masks are enough here: no colour is allocated, and free_colours will find nothing to
        // give back.
        image->pixels_ = true_colour_pixels({static_cast<uint32_t>(v->info.red_mask),
                                             static_cast<uint32_t>(v->info.green_mask),
                                             static_cast<uint32_t>(v->info.blue_mask)});
    }
    // No NoExpose event for each copy: it would wake the window's loop.
    XGCValues values{};
    values.graphics_exposures = False;
    image->gc_ = XCreateGC(x->display, x->window, GCGraphicsExposures, &values);
    return image;
}

X11ScreenImage::~X11ScreenImage() {
    image_.reset();
    if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    free_colours();
}

// Read-only maps (StaticColor, StaticGray) give the nearest colour they have.
bool X11ScreenImage::allocate_colours(Colormap map) {
    // Set before the first allocation, because free_colours gives the cells back to this map. The
    // result is all or nothing: a failure at the fifth colour releases the four before it.
    colour_map_ = map;
    for (const uint32_t rgb : pc_palette) {
        XColor c{};
        c.red = x_channel(rgb, 16);
        c.green = x_channel(rgb, 8);
        c.blue = x_channel(rgb, 0);
        if (XAllocColor(display_, map, &c) == 0) {
            free_colours();
            return false;
        }
        colours_.push_back(c.pixel);
    }
    return true;
}

void X11ScreenImage::free_colours() {
    if (!colours_.empty()) {
        // Two palette entries may have been given the same cell, which then stands in the list
        // twice; that is right, as each allocation has to be freed once.
        XFreeColors(display_, colour_map_, colours_.data(), static_cast<int>(colours_.size()), 0);
    }
    colours_.clear();
}

void X11ScreenImage::make_image(PixelSize size) {
    image_.reset();
    if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
    pixmap_ = 0;
    // Cleared until everything is made, so that after a throw on the way the next put does not
    // take a half-made set for a finished one but starts again.
    window_size_ = {};
    const std::optional<WindowVisual> v = visual_info(display_, visual_id_);
    if (!v) throw std::bad_alloc();
    const int rows = std::min(strip_rows, size.height);
    image_ = {XCreateImage(display_, v->info.visual, static_cast<unsigned>(depth_), ZPixmap, 0,
                           nullptr, static_cast<unsigned>(size.width), static_cast<unsigned>(rows),
                           scanline_pad_, 0),
              destroy_image};
    // convert_row writes bytes_per_pixel_ bytes for each pixel, so an image laid out with another
    // pixel size would be overrun or garbled.
    if (!image_ || image_->bits_per_pixel != bytes_per_pixel_ * 8) {
        image_.reset();
        throw std::bad_alloc();
    }
    // For a window 640 pixels wide with 4-byte pixels, a line is 2560 bytes and a full strip
    // 163840. The assignment may move the storage, so the image's data pointer is set after it.
    image_bytes_.assign(static_cast<std::size_t>(image_->bytes_per_line) * rows, 0);
    image_->data = image_bytes_.data();
    // The pixels are written in the machine's byte order; Xlib turns them round for a server
    // of the other.
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // Xlib chooses the image's internal routines from its fields, so this has to follow the change
    // of byte order.
    XInitImage(image_.get());
    // A new pixmap's contents are undefined, but put copies to the window only the part it has
    // just written.
    pixmap_ = XCreatePixmap(display_, window_, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), static_cast<unsigned>(depth_));
    window_size_ = size;
}

// `picture` points to the top left pixel of the whole picture, not of `part`, and `pitch` counts
// pixels, not bytes.
void X11ScreenImage::put(const uint32_t* picture, int pitch, PixelSize size, PixelRect part) {
    if (!image_ || size != window_size_) make_image(size);
    // The part is cut to the window: x = -8 with a width of 24 leaves columns 0 to 15. A part
    // wholly outside draws nothing.
    const int x0 = std::max(part.x, 0);
    const int y0 = std::max(part.y, 0);
    const int x1 = std::min(part.x + part.width, size.width);
    const int y1 = std::min(part.y + part.height, size.height);
    if (x1 <= x0 || y1 <= y0) return;
    const auto width = static_cast<unsigned>(x1 - x0);
    // Columns keep their place in the strip, while rows start at its top; XPutImage below
    // therefore reads from (x0, 0).
    auto* bytes = reinterpret_cast<uint8_t*>(image_bytes_.data()) + x0 * bytes_per_pixel_;
    // Strip after strip into the pixmap; the window takes the part whole in one copy, so that
    // no other client sees half a frame (Xlib sends an image in requests of at most a quarter
    // megabyte).
    for (int top = y0; top < y1; top += strip_rows) {
        // Rows 10 to 149 go as strips at 10, 74 and 138, with 64, 64 and 12 rows.
        const int rows = std::min(strip_rows, y1 - top);
        for (int row = 0; row < rows; ++row) {
            convert_row(pixels_,
                        {picture + static_cast<std::ptrdiff_t>(top + row) * pitch + x0, width},
                        bytes_per_pixel_,
                        bytes + static_cast<std::ptrdiff_t>(row) * image_->bytes_per_line);
        }
        // Xlib has taken the pixels over when this returns, so the next strip can overwrite the
        // same bytes.
        XPutImage(display_, pixmap_, gc_, image_.get(), x0, 0, x0, top, width,
                  static_cast<unsigned>(rows));
    }
    XCopyArea(display_, pixmap_, window_, gc_, x0, y0, width, static_cast<unsigned>(y1 - y0), x0,
              y0);
    // Sends the requests off without waiting for the server; otherwise they could stay in Xlib's
    // buffer while the loop sleeps.
    XFlush(display_);
}

}  // namespace kax
