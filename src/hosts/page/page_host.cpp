/*
 * Carries the page script's input to the platform held in PageHost, and reads that platform's
 * picture back as pixels, text, colour and cursor. A platform exists from the start, so a start
 * screen can be shown before any play. Each play() replaces it, while the font and the canvas
 * carry over.
 */
#include "hosts/page/page_host.hpp"

#include "backends/web/picture_code.hpp"
#include "backends/web/screen_text.hpp"
#include "backends/web/start_screen.hpp"
#include "frame/frame.hpp"
#include "platform/raster.hpp"

namespace kax {

bool load_font(PageHost& page, std::span<const uint8_t> bytes, std::string_view name) {
    const FontReading reading = parse_psf(bytes, name);
    // A failed reading replaces an earlier font too, and draw() then returns null until one loads.
    page.font = reading.font;
    page.font_error = reading.error;
    return page.font.has_value();
}

void show_start_screen(PageHost& page, std::string_view prompt, std::string_view note) {
    page.platform->show(start_screen(prompt, note));
}

int play(PageHost& page) {
    // The finished platform stays in place after run_program returns, so its last picture can
    // still be drawn until the next play.
    page.platform = std::make_unique<WebPlatform>();
    return run_program(page.platform->platform());
}

bool key_event(PageHost& page, const BrowserKeyInput& input, int64_t microseconds) {
    return page.platform->key(input, microseconds);
}

void text_edit(PageHost& page, std::string_view input_type, std::string_view text,
               int64_t microseconds) {
    page.platform->text(text_edit_of(input_type), text, microseconds);
}

void tap(PageHost& page, int64_t microseconds) {
    page.platform->tap(microseconds);
}

void timer_fired(PageHost& page) {
    page.platform->timer_fired();
}

const uint32_t* draw(PageHost& page, PixelSize size, int64_t microseconds) {
    if (!page.font || size.width <= 0 || size.height <= 0) return nullptr;
    const bool changed =
        draw_canvas(page.canvas, page.platform->picture(), *page.font, size, microseconds);
    // The pointer is into the canvas's own buffer: a later draw may overwrite or move the pixels.
    return changed ? page.canvas.rgba.data() : nullptr;
}

std::optional<int64_t> next_blink(const PageHost& page, int64_t microseconds) {
    return next_blink_change(page.platform->picture(), microseconds);
}

uint32_t border_colour(const PageHost& page) {
    // The mask keeps the index within 0 to 15: 0x12 gives entry 2.
    return pc_palette[page.platform->picture().border & 0x0F];
}

std::string shown_rows(const PageHost& page) {
    return screen_rows_text(page.platform->picture());
}

Cursor shown_cursor(const PageHost& page) {
    return page.platform->picture().cursor;
}

std::string shown_picture_code(const PageHost& page) {
    return picture_code(page.platform->picture());
}

int held_keys(const PageHost& page) {
    return page.platform->held_keys();
}

}  // namespace kax
