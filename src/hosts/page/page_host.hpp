#pragma once
// The page's host: one play at a time, each on a fresh page back end, with the console font
// and the canvas the page draws. The page's script reaches it through apps/web/kax_web.cpp.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backends/web/browser_keys.hpp"
#include "backends/web/canvas_frame.hpp"
#include "backends/web/web_platform.hpp"
#include "platform/geometry.hpp"
#include "platform/psf_font.hpp"

namespace kax {

struct PageHost {
    std::optional<VgaFont> font;
    std::string font_error;
    std::unique_ptr<WebPlatform> platform = std::make_unique<WebPlatform>();
    CanvasFrame canvas;
};

// The font file's bytes, decompressed; false when they are no font (font_error says why).
bool load_font(PageHost& page, std::span<const uint8_t> bytes, std::string_view name);

// The page's first screen, with its two lines in the page's words.
void show_start_screen(PageHost& page, std::string_view prompt, std::string_view note);

// One play of the program, from start-up to its ending, on a fresh platform; its exit
// status.
int play(PageHost& page);

// From the page's script, between the story's waits (times in microseconds of the page's
// clock): a key event (false: left to the browser), an edit of the answer element, a tap,
// and the timer the platform asked for.
bool key_event(PageHost& page, const BrowserKeyInput& input, int64_t microseconds);
void text_edit(PageHost& page, std::string_view input_type, std::string_view text,
               int64_t microseconds);
void tap(PageHost& page, int64_t microseconds);
void timer_fired(PageHost& page);

// The canvas's pixels for its size at a time (microseconds); null when it shows them
// already, or has no font or no size.
const uint32_t* draw(PageHost& page, PixelSize size, int64_t microseconds);

// When the picture next changes by blinking alone.
std::optional<int64_t> next_blink(const PageHost& page, int64_t microseconds);

// The border colour of the picture as 0xRRGGBB, for the page around the canvas.
uint32_t border_colour(const PageHost& page);

// The screen shown as text (its rows, for the page's readers), and its cursor.
std::string shown_rows(const PageHost& page);
Cursor shown_cursor(const PageHost& page);

// For a test: the picture the page shows as one line of text, and how many keys it holds
// pressed.
std::string shown_picture_code(const PageHost& page);
int held_keys(const PageHost& page);

}  // namespace kax
