#include "backends/terminal/input_thread.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

#include "backends/terminal/monotonic_time.hpp"

namespace kax {

namespace {

constexpr std::size_t input_chunk_bytes = 4096;

std::span<const uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A lone ESC waits its own time, however often the blink wakes the loop meanwhile: the
// milliseconds it has left, or -1 when none waits.
int escape_left_ms(const KeyDecoder& decoder, int64_t escape_since_us) {
    if (!decoder_waiting(decoder)) return -1;
    return static_cast<int>(
        std::max<int64_t>(0, lone_escape_timeout_ms - (monotonic_us() - escape_since_us) / 1000));
}

}  // namespace

InputThread::InputThread(const TerminalDevice& device, TerminalDisplay& display,
                         const TerminalSignals& signals, KeyRoute& route)
    : device_(device), display_(display), signals_(signals), route_(route) {}

InputThread::~InputThread() {
    stop();
}

void InputThread::start(const KeyDecoder& decoder, std::string early_input) {
    if (thread_.joinable()) return;
    thread_ = std::thread([this, decoder, early = std::move(early_input)] { run(decoder, early); });
}

void InputThread::stop() {
    if (!thread_.joinable()) return;
    signals_.wake(wake_quit);
    thread_.join();
}

void InputThread::deliver_keys(std::vector<KeyOutput>& keys) {
    for (const KeyOutput& k : keys) route_.deliver(k.event, k.stroke);
    keys.clear();
}

// Nothing came within the poll's time: a lone ESC's time may be up.
void InputThread::escape_timed_out(InputState& in) {
    // The blink's time, not the escape's.
    if (escape_left_ms(in.decoder, in.escape_since_us) != 0) return;
    decode_timeout(in.decoder, in.keys);
    deliver_keys(in.keys);
}

// The wake-ups of the signal handlers and our own threads; false once the loop is to end.
bool InputThread::take_wakes(InputState& in) {
    char wakes[64];
    const ssize_t got = ::read(signals_.wake_read(), wakes, sizeof wakes);
    for (ssize_t i = 0; i < got; ++i) {
        switch (wakes[i]) {
            case wake_quit:
                return false;
            case wake_break: {
                const KeyOutput key = break_request_key();
                route_.deliver(key.event, key.stroke);
                break;
            }
            case wake_redraw:
                display_.redraw_whole(false);
                break;
            // Back from a stop: the keys held then are up by now.
            case wake_retake:
                in.decoder.modifiers_down = ModifierKeysDown{};
                display_.redraw_whole(true);
                break;
            default:
                break;
        }
    }
    return true;
}

// Reads and delivers what the keyboard sent; false once it sends nothing more.
bool InputThread::read_keys(InputState& in) {
    uint8_t chunk[input_chunk_bytes];
    const ssize_t got = ::read(device_.fd(), chunk, sizeof chunk);
    if (got > 0) {
        if (display_.plain_lines() &&
            std::memchr(chunk, '\n', static_cast<std::size_t>(got)) != nullptr) {
            display_.client_line_end();
        }
        decode_bytes(in.decoder, std::span(chunk, static_cast<std::size_t>(got)), in.keys);
        deliver_keys(in.keys);
        if (decoder_waiting(in.decoder)) in.escape_since_us = monotonic_us();
        return true;
    }
    if (got == 0 || errno == EIO) end_as_hung_up();  // the terminal is gone, no SIGHUP came
    return errno == EINTR || errno == EAGAIN;
}

void InputThread::run(const KeyDecoder& decoder, const std::string& early_input) {
    InputState in{decoder, monotonic_us(), {}};
    decode_bytes(in.decoder, as_bytes(early_input), in.keys);
    deliver_keys(in.keys);
    pollfd fds[2] = {{signals_.wake_read(), POLLIN, 0}, {device_.fd(), POLLIN, 0}};
    for (;;) {
        const int timeout =
            display_.blink_timer().timeout_ms(escape_left_ms(in.decoder, in.escape_since_us));
        const int n = ::poll(fds, 2, timeout);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        display_.blink_step();
        if (n == 0) escape_timed_out(in);
        if (n > 0 && fds[0].revents != 0 && !take_wakes(in)) return;
        if (n > 0 && fds[1].fd >= 0 && fds[1].revents != 0 && !read_keys(in)) fds[1].fd = -1;
    }
}

}  // namespace kax
