// kax in a browser page: the page's script (web/kax-page.js) calls these. One play at a time;
// each play runs the whole program, from start-up to its ending, on a fresh platform.
#include <emscripten.h>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "backends/web/canvas_frame.hpp"
#include "backends/web/page_clock.hpp"
#include "backends/web/picture_code.hpp"
#include "backends/web/start_screen.hpp"
#include "backends/web/web_platform.hpp"
#include "frame/frame.hpp"

namespace {

// The page's record: the font, the play under way, the canvas.
struct Page {
    std::optional<kax::VgaFont> font;
    std::string font_error;
    std::unique_ptr<kax::WebPlatform> platform = std::make_unique<kax::WebPlatform>();
    kax::CanvasFrame canvas;
    std::string picture_code;
    std::array<int, 4> changed{};
    std::array<int, 4> letterbox{};
};

Page page;

kax::BrowserKeyInput::Type key_type(int type) {
    using Type = kax::BrowserKeyInput::Type;
    return type == 0 ? Type::key_down : type == 1 ? Type::key_up : Type::focus_lost;
}

}  // namespace

extern "C" {

// The font file's bytes, decompressed; 0 when it is a font, else the message is kept.
EMSCRIPTEN_KEEPALIVE int kax_font(const uint8_t* bytes, int length, const char* name) {
    const kax::FontReading reading =
        kax::parse_psf(std::span(bytes, static_cast<std::size_t>(length)), name);
    page.font = reading.font;
    page.font_error = reading.error;
    return page.font ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE const char* kax_font_error() {
    return page.font_error.c_str();
}

EMSCRIPTEN_KEEPALIVE void kax_show_start_screen() {
    page.platform->show(kax::start_screen());
}

// One play of the program; returns its exit status once it has ended. Asynchronous to the
// page: it returns to the browser at every wait.
EMSCRIPTEN_KEEPALIVE int kax_play() {
    page.platform = std::make_unique<kax::WebPlatform>();
    const int status = kax::run_program(page.platform->platform());
    return status;
}

// flags: bit 0 Shift, 1 Ctrl, 2 Alt, 3 AltGraph, 4 Caps Lock, 5 Num Lock, 6 repeat.
EMSCRIPTEN_KEEPALIVE void kax_key(int type, const char* code, const char* key, const char* base,
                                  int flags, double time) {
    kax::BrowserKeyInput input;
    input.type = key_type(type);
    input.code = code;
    input.key = key;
    input.base = base;
    input.shift = (flags & 1) != 0;
    input.ctrl = (flags & 2) != 0;
    input.alt = (flags & 4) != 0;
    input.alt_graph = (flags & 8) != 0;
    input.caps_lock = (flags & 16) != 0;
    input.num_lock = (flags & 32) != 0;
    input.repeat = (flags & 64) != 0;
    page.platform->key(input, static_cast<int64_t>(time));
}

EMSCRIPTEN_KEEPALIVE void kax_timer() {
    page.platform->timer_fired();
}

// The sample from the music clock's start at which a music tick's tones start and stop.
EMSCRIPTEN_KEEPALIVE double kax_music_sample(double tick, int sample_rate) {
    return static_cast<double>(kax::music_tick_sample(static_cast<uint64_t>(tick), sample_rate));
}

// The canvas's pixels for its size at a time: their address, or 0 when it shows them already.
EMSCRIPTEN_KEEPALIVE const uint32_t* kax_draw(int width, int height, double time) {
    if (!page.font || width <= 0 || height <= 0) return nullptr;
    const bool changed = kax::draw_canvas(page.canvas, page.platform->picture(), *page.font,
                                          {width, height}, static_cast<int64_t>(time));
    return changed ? page.canvas.rgba.data() : nullptr;
}

// Where the picture goes in the page's window of that size: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* kax_letterbox(int width, int height) {
    const kax::PixelRect r = kax::letterbox({width, height});
    page.letterbox = {r.x, r.y, r.width, r.height};
    return page.letterbox.data();
}

// The part of the canvas the last draw changed: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* kax_changed() {
    const kax::PixelRect& r = page.canvas.changed;
    page.changed = {r.x, r.y, r.width, r.height};
    return page.changed.data();
}

// When the picture next changes by blinking alone; -1: nothing blinks.
EMSCRIPTEN_KEEPALIVE double kax_next_blink(double time) {
    const auto next = kax::next_blink_change(page.platform->picture(), static_cast<int64_t>(time));
    return next ? static_cast<double>(*next) : -1.0;
}

// The border colour of the picture, for the page around the canvas.
EMSCRIPTEN_KEEPALIVE int kax_border() {
    return static_cast<int>(kax::pc_palette[page.platform->picture().border & 0x0F]);
}

// For a test: the picture the page shows, and how many keys it holds pressed.
EMSCRIPTEN_KEEPALIVE const char* kax_picture_code() {
    page.picture_code = kax::picture_code(page.platform->picture());
    return page.picture_code.c_str();
}

EMSCRIPTEN_KEEPALIVE int kax_held_keys() {
    return page.platform->held_keys();
}

}  // extern "C"
