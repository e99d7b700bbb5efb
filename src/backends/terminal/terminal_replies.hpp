#pragma once
// The terminal's answers to the start-up and end queries, picked out of what it sends.
// Terminals answer in the order they were asked. A batch ends with the primary device
// attributes request; the start's batch then asks for the cursor position once more, which
// every terminal answers, even one that never answers the attributes: that last report is
// the fence that ends the answers. Pure: no I/O.
#include <optional>
#include <string>
#include <utility>

namespace kax {

// What a batch asked, and so which replies to expect.
struct ReplyPlan {
    // Cursor position reports asked before the attributes (0 to 2: the cursor at start, then
    // the cursor after the glyph whose width is measured). Only while any are asked does a
    // report count as a reply, since one looks like a modified F3 key.
    int cursor_reports = 0;
    bool fenced = false;  // one more report follows the attributes request
};

struct TerminalReplies {
    std::optional<std::pair<int, int>> cursor;              // CSI row ; column R
    std::optional<std::pair<int, int>> cursor_after_glyph;  // the second such reply
    std::optional<int> keyboard_flags;                      // CSI ? flags u, before the attributes
    std::optional<int> cursor_shape;   // DCS 1 $ r n SP q ST: the DECSCUSR shape
    std::optional<int> terminal_kind;  // CSI > kind ; ... c: the secondary attributes' first
    bool attributes = false;           // CSI ? ... c
    int cursor_reports = 0;            // cursor position reports taken so far

    // No more answers of this batch follow: the fence (the report after those asked before
    // the attributes) came, or without one the attributes did.
    bool complete(const ReplyPlan& plan) const {
        return plan.fenced ? cursor_reports > plan.cursor_reports : attributes;
    }
};

// Takes the replies out of bytes, up to and with the batch's last one; the keys typed
// meanwhile stay, in order. A DCS string is always a reply, never a key.
void take_replies(std::string& bytes, TerminalReplies& replies, const ReplyPlan& plan);

}  // namespace kax
