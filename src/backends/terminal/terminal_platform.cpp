#include "backends/terminal/terminal_platform.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "backends/terminal/key_decoder.hpp"
#include "backends/terminal/kitty_keys.hpp"
#include "backends/terminal/terminal_charset.hpp"
#include "backends/terminal/terminal_signals.hpp"
#include "platform/posix/report_line.hpp"
#include "platform/posix/write_all.hpp"

namespace kax {

namespace {

// Terminals that answer at all answer within this time; silence means "not supported". Every
// terminal answers the last query of each batch (the attributes, or at start the cursor's
// position after them), so the wait is as long as this only where none comes: a terminal
// drawing in software on a busy machine may take longer than a third of a second, and a late
// answer would leave it read as a legacy keyboard.
constexpr int reply_timeout_ms = 1000;
constexpr std::size_t input_chunk_bytes = 4096;
constexpr std::string_view cursor_position_query = "\x1b[6n";
constexpr std::string_view keyboard_flags_query = "\x1b[?u";
constexpr std::string_view cursor_shape_query = "\x1bP$q q\x1b\\";  // DECRQSS for DECSCUSR
// One box character written at the top left, where the first page is drawn over it, between
// a save and a restore of the cursor: where it moves the cursor two columns, the terminal
// draws characters of ambiguous width wide.
constexpr std::string_view glyph_width_query =
    "\x1b"
    "7\x1b[H\u2550\x1b[6n\x1b"
    "8";
constexpr std::string_view terminal_kind_query = "\x1b[>c";     // the secondary attributes
constexpr std::string_view device_attributes_query = "\x1b[c";  // ends every query
// After the attributes query at start: a terminal that answers no attributes answers this.
constexpr std::string_view fence_query = cursor_position_query;
// Once the attributes have come, the fence follows at once; a terminal that answered them
// but cannot report its cursor is not waited for long.
constexpr int fence_after_attributes_ms = 100;
// With the keyboard flags, the reports of the focus (mode 1004): a modifier pressed on the way
// to a desktop's shortcut (Alt+Tab away) is dropped when the focus goes.
constexpr std::string_view keyboard_protocol_off = "\x1b[?1004l\x1b[<u";
constexpr std::string_view bell_byte = "\a";
// The terminal unless it belongs to another process group: from the background every
// tcsetattr() would stop us with SIGTTOU, so a background run counts as no terminal. A
// terminal that is not our controlling one (tcgetpgrp fails with ENOTTY) cannot stop us.
int keep_if_ours(int fd) {
    if (fd < 0) return -1;
    const pid_t foreground = ::tcgetpgrp(fd);
    if (foreground == ::getpgrp() || (foreground < 0 && errno == ENOTTY)) return fd;
    ::close(fd);
    return -1;
}

// The system had no room for a descriptor: that is no answer to whether there is a terminal.
bool out_of_room(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// The terminal on a standard stream, open for reading and writing; -1 without one, with
// `error` set when the system had no room for it.
int open_stream_terminal(int stream, int& error) {
    if (::isatty(stream) != 1) return -1;
    int fd = -1;
    if ((::fcntl(stream, F_GETFL) & O_ACCMODE) == O_RDWR) {
        fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
    } else {
        char name[PATH_MAX];
        if (const int failed = ::ttyname_r(stream, name, sizeof name); failed != 0) {
            if (out_of_room(failed)) error = failed;
            return -1;
        }
        fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0 && out_of_room(errno)) error = errno;
    return fd;
}

// The controlling terminal; without one (setsid, some shells' `kax &`), the terminal on
// standard input or output. -1 without any, with `error` set when the system had no room
// for one.
int open_terminal(int& error) {
    const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlling >= 0) return keep_if_ours(controlling);
    if (out_of_room(errno)) {
        error = errno;
        return -1;
    }
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO}) {
        const int fd = keep_if_ours(open_stream_terminal(stream, error));
        if (fd >= 0 || error != 0) return fd;
    }
    return -1;
}

termios raw_from(const termios& found) {
    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void set_attributes(int fd, int when, const termios& t) {
    while (::tcsetattr(fd, when, &t) != 0 && errno == EINTR) {
    }
}

int64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t monotonic_ms() {
    return monotonic_us() / 1000;
}

std::string keyboard_protocol_on() {
    return "\x1b[>" + std::to_string(kitty_flags_wanted) + "u\x1b[?1004h";
}

std::span<const uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

TerminalPlatform::TerminalPlatform(KeyRoute& route, bool plain_lines)
    : input_charset_(locale_input_charset()), route_(route) {
    // A terminal of an 8-bit character set is sent plain ASCII. Inside GNU screen STY is set,
    // and TMUX too where screen runs inside tmux: only TMUX alone says tmux is the nearest.
    const bool inside_tmux = std::getenv("TMUX") != nullptr && std::getenv("STY") == nullptr;
    painter_.terminal = traits_of_environment(std::getenv("TERM"), inside_tmux,
                                              input_charset_ != InputCharset::utf8);
    if (plain_lines || !painter_.terminal.can_draw) plain_.emplace().terminal = painter_.terminal;
    int error = signals_.error();
    if (error == 0) tty_ = open_terminal(error);
    // Refused before anything of the terminal is taken over.
    if (error != 0) {
        report_failure("cannot start", error);
        refusal_ = exit_status_failure;
        return;
    }
}

TerminalPlatform::~TerminalPlatform() {
    stop_event_sources();
    hand_back();
    if (tty_ >= 0) ::close(tty_);
}

// --- Display -------------------------------------------------------------------------

// Sends the queries in one write and reads until the attributes reply ends the answers, or
// the time runs out. Raw mode must be on, or the replies would be echoed on the screen.
TerminalReplies TerminalPlatform::query_terminal(std::string_view queries, const ReplyPlan& plan,
                                                 std::string& input) {
    TerminalReplies replies;
    if (write_all(tty_, queries) != 0) return replies;
    std::string bytes;
    int64_t deadline = monotonic_ms() + reply_timeout_ms;
    for (int64_t left = reply_timeout_ms; !replies.complete(plan) && left > 0;
         left = deadline - monotonic_ms()) {
        pollfd p{tty_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char chunk[256];
        const ssize_t got = ::read(tty_, chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        take_replies(bytes, replies, plan);
        // The earliest such bound stands: the attributes' arrival.
        if (replies.attributes) {
            deadline = std::min(deadline, monotonic_ms() + fence_after_attributes_ms);
        }
    }
    input += bytes;  // whatever the player typed meanwhile is kept
    return replies;
}

StartCursor TerminalPlatform::start_cursor() {
    StartCursor start{};
    if (tty_ < 0) return start;
    read_found_settings();
    if (!found_) return start;
    // Plain lines ask the terminal nothing: every query is an escape sequence.
    if (plain_) {
        plain_->client_echoes = (found_->c_lflag & ECHO) == 0;
        return start;
    }
    raw_ = raw_from(*found_);
    // Armed before the first change, so a signal while the replies are awaited restores.
    arm_restore();
    set_attributes(tty_, TCSANOW, raw_);
    TerminalTraits& terminal = painter_.terminal;
    std::string queries(cursor_position_query);
    if (!terminal.ascii_only) queries += glyph_width_query;
    if (terminal.cursor_shape_query) queries += cursor_shape_query;
    if (terminal.keyboard_query) queries += keyboard_flags_query;
    if (terminal.kind_query) queries += terminal_kind_query;
    queries += device_attributes_query;
    queries += fence_query;
    const ReplyPlan plan{.cursor_reports = terminal.ascii_only ? 1 : 2, .fenced = true};
    const TerminalReplies replies = query_terminal(queries, plan, early_input_);
    set_attributes(tty_, TCSANOW, *found_);
    take_answers(terminal, replies);
    if (replies.cursor) {
        start.row = std::clamp(replies.cursor->first, 1, screen_rows);
        start.column = std::clamp(replies.cursor->second, 1, screen_columns);
    }
    return start;
}

TerminalSize TerminalPlatform::terminal_size() const {
    winsize ws{};
    if (::ioctl(tty_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{ws.ws_row, ws.ws_col};
}

void TerminalPlatform::write_tty(std::string_view bytes) {
    if (tty_ < 0 || tty_gone_ || bytes.empty()) return;
    if (write_all(tty_, bytes) == EIO) tty_gone_ = true;
}

void TerminalPlatform::present(const ScreenPicture& picture) {
    std::lock_guard lock(display_mutex_);
    bell_rung_ = false;
    if (plain_) return;  // its lines went out as they were printed
    last_picture_ = picture;
    if (tty_ < 0) return;
    drew_ = true;
    write_tty(paint(painter_, picture, terminal_size()));
    // The input thread keeps the blink while anything blinks; it sleeps without a timer
    // otherwise and must be woken for it.
    if (painter_.terminal.blink_by_timer && picture_blinks(picture) &&
        !blink_running_.exchange(true)) {
        signals_.wake(wake_blink);
    }
}

// Turns the blink when its time has come; stops the timer once nothing blinks.
void TerminalPlatform::blink_step() {
    std::lock_guard lock(display_mutex_);
    const bool blinks = last_picture_ && picture_blinks(*last_picture_);
    const bool hidden = blinks && blink_hidden_at(monotonic_us());
    if (hidden != painter_.blink_hidden) {
        painter_.blink_hidden = hidden;
        if (last_picture_) write_tty(paint(painter_, *last_picture_, terminal_size()));
    }
    blink_running_ = blinks;
}

int TerminalPlatform::poll_timeout_ms(int escape_left_ms) const {
    int timeout = escape_left_ms;
    if (blink_running_.load()) {
        const auto to_turn =
            static_cast<int>((microseconds_to_blink_turn(monotonic_us()) + 999) / 1000);
        timeout = timeout < 0 ? to_turn : std::min(timeout, to_turn);
    }
    return timeout;
}

void TerminalPlatform::redraw_whole(bool taken_again) {
    std::lock_guard lock(display_mutex_);
    if (taken_again && kitty_pushed_) write_tty(keyboard_protocol_on());
    forget_drawn(painter_);
    if (tty_ < 0 || !last_picture_ || plain_) return;
    write_tty(paint(painter_, *last_picture_, terminal_size()));
}

// Plain lines: written as they come; a line is never drawn again.
void TerminalPlatform::show_lines(std::string_view cp437) {
    if (!plain_) return;
    std::lock_guard lock(display_mutex_);
    write_tty(plain_printed(*plain_, cp437));
}

void TerminalPlatform::show_answer(std::string_view text, std::size_t position) {
    if (!plain_) return;
    std::lock_guard lock(display_mutex_);
    write_tty(plain_answer(*plain_, text, position));
}

// --- Bell ----------------------------------------------------------------------------

// One bell between two presents: a burst of refused keys rings thousands of times.
void TerminalPlatform::beep() {
    std::lock_guard lock(display_mutex_);
    if (std::exchange(bell_rung_, true)) return;
    write_tty(bell_byte);
}

// Bells in a row are one: the rest would come before the next present.
void TerminalPlatform::beep_times(uint64_t count) {
    if (count > 0) beep();
}

// --- Process: taking the terminal over and handing it back ------------------------------

// The settings the terminal had, read once: raw mode is made from them, and they come back.
void TerminalPlatform::read_found_settings() {
    if (tty_ < 0 || found_) return;
    termios t{};
    if (::tcgetattr(tty_, &t) == 0) found_ = t;
}

void TerminalPlatform::take_over() {
    read_found_settings();
    if (tty_ < 0 || !found_ || raw_on_) return;
    raw_ = raw_from(*found_);
    // Armed before raw mode is on, so no way out can leave it on.
    arm_restore();
    raw_on_ = true;
    set_attributes(tty_, TCSANOW, raw_);
    if (painter_.terminal.kitty_keyboard) push_keyboard_flags();
}

void TerminalPlatform::arm_restore() {
    // Plain lines change nothing on the terminal but its settings; the shell's prompt is to
    // start on a line of its own, where the game may have left one unfinished.
    std::string restore = plain_ ? std::string("\r\n") : hand_back_sequence(painter_.terminal);
    if (kitty_pushed_) restore += keyboard_protocol_off;
    arm_terminal_restore(tty_, *found_, raw_, restore);
}

// Pushes the flags and reads them back: a terminal that claims the protocol but keeps fewer
// flags than it needs gets them popped again and is read as legacy input.
void TerminalPlatform::push_keyboard_flags() {
    kitty_pushed_ = true;
    arm_restore();
    std::string queries = keyboard_protocol_on();
    queries += keyboard_flags_query;
    queries += device_attributes_query;
    const TerminalReplies replies = query_terminal(queries, ReplyPlan{}, early_input_);
    const int flags = replies.keyboard_flags.value_or(0);
    if ((flags & kitty_flags_needed) != kitty_flags_needed) {
        write_tty(keyboard_protocol_off);
        kitty_pushed_ = false;
        arm_restore();
    }
}

// Pops the flags, then reads until the attributes reply, so the release of the last key
// (sent before the terminal saw the pop) is not left for the shell.
void TerminalPlatform::pop_keyboard_flags() {
    if (!kitty_pushed_) return;
    if (!tty_gone_) {
        std::string queries(keyboard_protocol_off);
        queries += device_attributes_query;
        std::string discarded;
        query_terminal(queries, ReplyPlan{}, discarded);
    }
    kitty_pushed_ = false;
    arm_restore();
}

void TerminalPlatform::hand_back() {
    if (tty_ < 0) return;
    {
        std::lock_guard lock(display_mutex_);
        if (drew_ && last_picture_) {
            drew_ = false;
            write_tty(hand_back_after(painter_, *last_picture_, terminal_size()));
        }
        if (plain_) write_tty(plain_hand_back(*plain_));
    }
    if (raw_on_) {
        pop_keyboard_flags();
        set_attributes(tty_, TCSAFLUSH, *found_);
        raw_on_ = false;
    }
    disarm_terminal_restore();
}

// --- Process: the event sources --------------------------------------------------------

void TerminalPlatform::start_event_sources(CoreEvents& /*events: the keys go to the route*/) {
    if (input_.joinable()) return;
    input_ = std::thread([this] { input_loop(); });
}

void TerminalPlatform::stop_event_sources() {
    if (!input_.joinable()) return;
    signals_.wake(wake_quit);
    input_.join();
}

void TerminalPlatform::deliver_keys(std::vector<KeyOutput>& keys) {
    for (const KeyOutput& k : keys) route_.deliver(k.event, k.stroke);
    keys.clear();
}

// A lone ESC waits its own time, however often the blink wakes the loop meanwhile: the
// milliseconds it has left, or -1 when none waits.
int TerminalPlatform::escape_left_ms(const InputState& in) const {
    if (!decoder_waiting(in.decoder)) return -1;
    return static_cast<int>(std::max<int64_t>(
        0, lone_escape_timeout_ms - (monotonic_us() - in.escape_since_us) / 1000));
}

// Nothing came within the poll's time: a lone ESC's time may be up.
void TerminalPlatform::escape_timed_out(InputState& in) {
    if (escape_left_ms(in) != 0) return;  // the blink's time, not the escape's
    decode_timeout(in.decoder, in.keys);
    deliver_keys(in.keys);
}

// The wake-ups of the signal handlers and our own threads; false once the loop is to end.
bool TerminalPlatform::take_wakes(InputState& in) {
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
                redraw_whole(false);
                break;
            // Back from a stop: the keys held then are up by now.
            case wake_retake:
                in.decoder.modifiers_down = ModifierKeysDown{};
                redraw_whole(true);
                break;
            default:
                break;
        }
    }
    return true;
}

// Reads and delivers what the keyboard sent; false once it sends nothing more.
bool TerminalPlatform::read_keys(InputState& in) {
    uint8_t chunk[input_chunk_bytes];
    const ssize_t got = ::read(tty_, chunk, sizeof chunk);
    if (got > 0) {
        if (plain_ && std::memchr(chunk, '\n', static_cast<std::size_t>(got)) != nullptr) {
            std::lock_guard lock(display_mutex_);
            plain_client_line_end(*plain_);
        }
        decode_bytes(in.decoder, std::span(chunk, static_cast<std::size_t>(got)), in.keys);
        deliver_keys(in.keys);
        if (decoder_waiting(in.decoder)) in.escape_since_us = monotonic_us();
        return true;
    }
    if (got == 0 || errno == EIO) end_as_hung_up();  // the terminal is gone, no SIGHUP came
    return errno == EINTR || errno == EAGAIN;
}

void TerminalPlatform::input_loop() {
    InputState in;
    in.decoder.kitty = kitty_pushed_;
    in.decoder.line_feed_is_enter = plain_.has_value();
    in.decoder.charset = input_charset_;
    in.escape_since_us = monotonic_us();
    decode_bytes(in.decoder, as_bytes(early_input_), in.keys);
    deliver_keys(in.keys);
    pollfd fds[2] = {{signals_.wake_read(), POLLIN, 0}, {tty_, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, poll_timeout_ms(escape_left_ms(in)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (blink_running_.load()) blink_step();
        if (n == 0) escape_timed_out(in);
        if (n > 0 && fds[0].revents != 0 && !take_wakes(in)) return;
        if (n > 0 && fds[1].fd >= 0 && fds[1].revents != 0 && !read_keys(in)) fds[1].fd = -1;
    }
}

}  // namespace kax
