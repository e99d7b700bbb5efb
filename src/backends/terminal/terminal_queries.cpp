#include "backends/terminal/terminal_queries.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "backends/terminal/monotonic_time.hpp"
#include "platform/posix/write_all.hpp"

namespace kax {

namespace {

// Terminals that answer at all answer within this time; silence means "not supported". Every
// terminal answers the last query of each batch (the attributes, or at start the cursor's
// position after them), so the wait is as long as this only where none comes: a terminal
// drawing in software on a busy machine may take longer than a third of a second, and a late
// answer would leave it read as a legacy keyboard.
constexpr int reply_timeout_ms = 1000;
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

}  // namespace

QueryBatch start_queries(const TerminalTraits& terminal) {
    QueryBatch batch{std::string(cursor_position_query),
                     ReplyPlan{.cursor_reports = terminal.ascii_only ? 1 : 2, .fenced = true}};
    if (!terminal.ascii_only) batch.queries += glyph_width_query;
    if (terminal.cursor_shape_query) batch.queries += cursor_shape_query;
    if (terminal.keyboard_query) batch.queries += keyboard_flags_query;
    if (terminal.kind_query) batch.queries += terminal_kind_query;
    batch.queries += device_attributes_query;
    batch.queries += fence_query;
    return batch;
}

QueryBatch keyboard_flags_after(std::string_view before) {
    QueryBatch batch{std::string(before), ReplyPlan{}};
    batch.queries += keyboard_flags_query;
    batch.queries += device_attributes_query;
    return batch;
}

QueryBatch attributes_after(std::string_view before) {
    QueryBatch batch{std::string(before), ReplyPlan{}};
    batch.queries += device_attributes_query;
    return batch;
}

TerminalReplies query_terminal(int fd, const QueryBatch& batch, std::string& input) {
    TerminalReplies replies;
    if (write_all(fd, batch.queries) != 0) return replies;
    std::string bytes;
    int64_t deadline = monotonic_ms() + reply_timeout_ms;
    for (int64_t left = reply_timeout_ms; !replies.complete(batch.plan) && left > 0;
         left = deadline - monotonic_ms()) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char chunk[256];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        take_replies(bytes, replies, batch.plan);
        // The earliest such bound stands: the attributes' arrival.
        if (replies.attributes) {
            deadline = std::min(deadline, monotonic_ms() + fence_after_attributes_ms);
        }
    }
    input += bytes;  // whatever the player typed meanwhile is kept
    return replies;
}

}  // namespace kax
