#include "frame/shown_argument.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/utf8.hpp"

namespace kax {

namespace {

// One character of an argument: a whole UTF-8 character, or one byte of none.
struct Piece {
    std::string_view bytes;
    bool escaped;  // a control character, or a byte of no character
};

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The first `limit` characters; `cut` says whether more follow.
std::vector<Piece> first_pieces(std::string_view argument, std::size_t limit, bool& cut) {
    std::vector<Piece> pieces;
    Utf8Decoder decoder;
    std::size_t start = 0;  // where the pending character began
    const auto bytes_of_none = [&](std::size_t end) {
        for (; start < end; ++start) pieces.push_back({argument.substr(start, 1), true});
    };
    for (std::size_t i = 0; i < argument.size() && pieces.size() <= limit;) {
        char32_t c = 0;
        switch (utf8_feed(decoder, static_cast<uint8_t>(argument[i]), c)) {
            case Utf8Step::more:
                ++i;
                break;
            case Utf8Step::character:
                ++i;
                pieces.push_back({argument.substr(start, i - start), is_control(c)});
                start = i;
                break;
            case Utf8Step::malformed:
                bytes_of_none(++i);
                break;
            case Utf8Step::broken:  // the byte at i starts afresh
                bytes_of_none(i);
                break;
        }
    }
    if (utf8_pending(decoder)) bytes_of_none(argument.size());
    cut = pieces.size() > limit;
    if (cut) pieces.resize(limit);
    return pieces;
}

void append_escaped(std::string& out, uint8_t byte) {
    constexpr char letters[] = "abtnvfr";  // the C escapes of 0x07 to 0x0D
    if (byte >= '\a' && byte <= '\r') {
        out += '\\';
        out += letters[byte - '\a'];
        return;
    }
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string shown_argument(std::string_view argument) {
    bool cut = false;
    const std::vector<Piece> pieces = first_pieces(argument, shown_argument_characters, cut);
    const bool escaping =
        std::any_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.escaped; });
    std::string shown = escaping ? "$'" : "'";
    for (const Piece& piece : pieces) {
        if (!escaping) {
            shown += piece.bytes;
        } else if (piece.escaped) {
            for (const char byte : piece.bytes) append_escaped(shown, static_cast<uint8_t>(byte));
        } else {
            if (piece.bytes == "'" || piece.bytes == "\\") shown += '\\';
            shown += piece.bytes;
        }
    }
    shown += '\'';
    if (cut) shown += "...";
    return shown;
}

}  // namespace kax
