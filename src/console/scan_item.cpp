/*
 * Cuts one item, quoted or bare, from a line and reports the byte that follows it, so a caller can
 * tell a comma from the end of the line.
 */
#include "console/scan_item.hpp"

namespace kax {

namespace {

constexpr char quote = '"';
constexpr char comma = ',';

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::size_t skip_blanks(std::string_view text, std::size_t i) {
    while (i < text.size() && is_blank(text[i])) ++i;
    return i;
}

std::optional<uint8_t> byte_at(std::string_view text, std::size_t i) {
    if (i >= text.size()) return std::nullopt;
    return static_cast<uint8_t>(text[i]);
}

}  // namespace

// start must not exceed text.size(), since substr throws beyond it.
Item scan_item(std::string_view text, std::size_t start) {
    const std::size_t first = skip_blanks(text, start);
    if (first < text.size() && text[first] == quote) {
        const std::size_t close = text.find(quote, first + 1);
        if (close == std::string_view::npos) return {std::string(text.substr(first + 1)), {}};
        const std::size_t behind = skip_blanks(text, close + 1);
        return {std::string(text.substr(first + 1, close - first - 1)), byte_at(text, behind)};
    }
    // With "  ab ,c" from 0, first is 2 and end is 5, so the item is "ab" and the delimiter the
    // comma.
    const std::size_t end = std::min(text.find(comma, first), text.size());
    std::string_view item = text.substr(first, end - first);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    return {std::string(item), byte_at(text, end)};
}

}  // namespace kax
