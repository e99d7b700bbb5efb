// kax in a browser page: the page's script (web/kax-page.js) calls these. One play at a time;
// each play runs the whole program, from start-up to its ending, on a fresh platform.
#include <emscripten.h>

#include <array>
#include <span>
#include <string>

#include "hosts/page/page_host.hpp"

namespace {

// The page's record, and what the script reads back from it.
struct Page {
    kax::PageHost host;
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
    return kax::load_font(page.host, std::span(bytes, static_cast<std::size_t>(length)), name) ? 0
                                                                                               : 1;
}

EMSCRIPTEN_KEEPALIVE const char* kax_font_error() {
    return page.host.font_error.c_str();
}

EMSCRIPTEN_KEEPALIVE void kax_show_start_screen() {
    kax::show_start_screen(page.host);
}

// One play of the program; returns its exit status once it has ended. Asynchronous to the
// page: it returns to the browser at every wait.
EMSCRIPTEN_KEEPALIVE int kax_play() {
    return kax::play(page.host);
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
    kax::key_event(page.host, input, static_cast<int64_t>(time));
}

EMSCRIPTEN_KEEPALIVE void kax_timer() {
    kax::timer_fired(page.host);
}

// The sample from the music clock's start at which a music tick's tones start and stop.
EMSCRIPTEN_KEEPALIVE double kax_music_sample(double tick, int sample_rate) {
    return static_cast<double>(kax::music_sample(static_cast<uint64_t>(tick), sample_rate));
}

// The canvas's pixels for its size at a time: their address, or 0 when it shows them already.
EMSCRIPTEN_KEEPALIVE const uint32_t* kax_draw(int width, int height, double time) {
    return kax::draw(page.host, {width, height}, static_cast<int64_t>(time));
}

// Where the picture goes in the page's window of that size: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* kax_letterbox(int width, int height) {
    const kax::PixelRect r = kax::letterbox({width, height});
    page.letterbox = {r.x, r.y, r.width, r.height};
    return page.letterbox.data();
}

// The part of the canvas the last draw changed: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* kax_changed() {
    const kax::PixelRect& r = page.host.canvas.changed;
    page.changed = {r.x, r.y, r.width, r.height};
    return page.changed.data();
}

// When the picture next changes by blinking alone; -1: nothing blinks.
EMSCRIPTEN_KEEPALIVE double kax_next_blink(double time) {
    const auto next = kax::next_blink(page.host, static_cast<int64_t>(time));
    return next ? static_cast<double>(*next) : -1.0;
}

// The border colour of the picture, for the page around the canvas.
EMSCRIPTEN_KEEPALIVE int kax_border() {
    return static_cast<int>(kax::border_colour(page.host));
}

// For a test: the picture the page shows, and how many keys it holds pressed.
EMSCRIPTEN_KEEPALIVE const char* kax_picture_code() {
    page.picture_code = kax::shown_picture_code(page.host);
    return page.picture_code.c_str();
}

EMSCRIPTEN_KEEPALIVE int kax_held_keys() {
    return kax::held_keys(page.host);
}

}  // extern "C"
