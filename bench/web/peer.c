/* The page benchmark's peer: the least a WebAssembly page does to show a key. Each key press
   asks for an animation frame, in which the whole canvas is filled anew in the other of two
   colours and handed to the canvas. With ?blink in the address it also turns a cursor-sized
   block at a cursor's rate, 8.75 times a second, by a timer. */
#include <emscripten.h>
#include <emscripten/html5.h>
#include <stdint.h>
#include <stdlib.h>

static const char canvas_id[] = "#screen";
static const double blink_ms = 1000.0 / 8.75;
static int width, height;
static uint32_t* pixels;
static int phase, cursor_shown, frame_asked;

EM_JS(void, put_pixels, (const uint32_t* at, int w, int h), {
    const canvas = document.getElementById('screen');
    canvas.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(HEAPU8.buffer, at, w * h * 4), w, h), 0, 0);
});

EM_JS(int, blink_asked, (void), { return location.search.includes('blink') ? 1 : 0; });

static EM_BOOL draw(double time, void* data) {
    (void)time;
    (void)data;
    frame_asked = 0;
    const uint32_t colour = phase ? 0xFF0000AAu : 0xFF202020u; /* ABGR: dark red, grey */
    for (int i = 0; i < width * height; ++i) pixels[i] = colour;
    if (cursor_shown) {
        for (int y = height / 2; y < height / 2 + height / 100; ++y) {
            for (int x = 0; x < width / 80; ++x) pixels[y * width + x] = 0xFFAAAAAAu;
        }
    }
    put_pixels(pixels, width, height);
    return EM_FALSE;
}

static void ask_frame(void) {
    if (frame_asked) return;
    frame_asked = 1;
    emscripten_request_animation_frame(draw, NULL);
}

static EM_BOOL key(int type, const EmscriptenKeyboardEvent* event, void* data) {
    (void)type;
    (void)data;
    if (event->repeat) return EM_TRUE;
    phase ^= 1;
    ask_frame();
    return EM_TRUE;
}

static void blink(void* data) {
    (void)data;
    cursor_shown ^= 1;
    ask_frame();
    emscripten_set_timeout(blink, blink_ms, NULL);
}

int main(void) {
    emscripten_get_canvas_element_size(canvas_id, &width, &height);
    pixels = malloc((size_t)width * (size_t)height * sizeof *pixels);
    if (pixels == NULL) return 1;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, NULL, EM_TRUE, key);
    if (blink_asked()) emscripten_set_timeout(blink, blink_ms, NULL);
    ask_frame();
    return 0;
}
