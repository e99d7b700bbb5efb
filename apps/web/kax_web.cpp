// kax in a browser page: the page's scripts (web/kax-*.js) call these. One play at a time;
// each play runs the whole program, from start-up to its ending, on a fresh platform.
#include <emscripten.h>

#include <array>
#include <span>
#include <string>

#include "hosts/page/page_host.hpp"
#include "platform/square_wave.hpp"

namespace {

// The page's record, and what the script reads back from it.
struct Page {
    kax::PageHost host;
    std::string picture_code;
    std::string rows;
    std::array<int, 3> cursor{};
    std::array<int, 4> changed{};
    std::array<int, 4> letterbox{};
    std::string key_codes = kax::browser_key_codes();
};

Page page;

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

// Its two lines in the page's words (UTF-8).
EMSCRIPTEN_KEEPALIVE void kax_show_start_screen(const char* prompt, const char* note) {
    kax::show_start_screen(page.host, prompt, note);
}

// One play of the program; returns its exit status once it has ended. Asynchronous to the
// page: it returns to the browser at every wait.
EMSCRIPTEN_KEEPALIVE int kax_play() {
    return kax::play(page.host);
}

// The codes of kax_key's type and flags, as JSON: the script reads them once.
EMSCRIPTEN_KEEPALIVE const char* kax_key_codes() {
    return page.key_codes.c_str();
}

// 1 when the game takes the key (the page keeps it from the browser), 0 when the browser
// should have it: its text comes in input or paste events.
EMSCRIPTEN_KEEPALIVE int kax_key(int type, const char* code, const char* key, const char* base,
                                 int flags, double time) {
    kax::BrowserKeyInput input = kax::browser_key_input(type, flags);
    input.code = code;
    input.key = key;
    input.base = base;
    return kax::key_event(page.host, input, static_cast<int64_t>(time)) ? 1 : 0;
}

// An input event of the answer element: its inputType and its text (UTF-8, a paste's whole).
EMSCRIPTEN_KEEPALIVE void kax_text(const char* input_type, const char* text, double time) {
    kax::text_edit(page.host, input_type, text, static_cast<int64_t>(time));
}

// How much of one edit's text kax_text takes, in UTF-16 units.
EMSCRIPTEN_KEEPALIVE int kax_text_limit() {
    return static_cast<int>(kax::text_units_at_most);
}

// A tap on a touch screen: a key press that types nothing.

EMSCRIPTEN_KEEPALIVE void kax_tap(double time) {
    kax::tap(page.host, static_cast<int64_t>(time));
}

EMSCRIPTEN_KEEPALIVE void kax_timer() {
    kax::timer_fired(page.host);
}

// The sample rate the tones are made at: the page's audio runs at it.
EMSCRIPTEN_KEEPALIVE int kax_sample_rate() {
    return kax::audio_sample_rate;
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

// The screen's rows as text, each ended by a line feed, for the page's readers.
EMSCRIPTEN_KEEPALIVE const char* kax_screen_text() {
    page.rows = kax::shown_rows(page.host);
    return page.rows.c_str();
}

// The cursor: row and column (1-25, 1-81), and 1 while it is shown.
EMSCRIPTEN_KEEPALIVE const int* kax_cursor() {
    const kax::Cursor c = kax::shown_cursor(page.host);
    page.cursor = {c.row, c.column, c.visible ? 1 : 0};
    return page.cursor.data();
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
