// The terminal's key decoder under arbitrary input, fed in arbitrary pieces, as legacy input
// and with the kitty keyboard protocol, in UTF-8 and in 8-bit charsets, with LF as Enter (plain
// lines) or not: it must never crash,
// and the same bytes must decode the same however they are split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "backends/terminal/key_decoder.hpp"

namespace {

std::vector<kax::KeyOutput> decode_in_pieces(std::span<const uint8_t> bytes, std::size_t piece,
                                             const kax::KeyDecoder& start) {
    kax::KeyDecoder decoder = start;
    std::vector<kax::KeyOutput> out;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decode_bytes(decoder, bytes.subspan(at, std::min(piece, bytes.size() - at)), out);
    }
    decode_timeout(decoder, out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 7 + 1;
    kax::KeyDecoder start;
    start.kitty = (data[0] & 0x80) != 0;
    start.charset = static_cast<kax::InputCharset>((data[0] >> 5) & 3);  // UTF-8 or 8-bit
    start.line_feed_is_enter = (data[0] & 0x10) != 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    if (decode_in_pieces(bytes, bytes.size() + 1, start) != decode_in_pieces(bytes, piece, start))
        std::abort();
    return 0;
}
