// The terminal's key decoder under arbitrary input, fed in arbitrary pieces, as legacy input
// and with the kitty keyboard protocol: it must never crash, and the same bytes must decode
// the same however they are split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/terminal/key_decoder.hpp"

namespace {

std::vector<kax::DecodedKey> decode_in_pieces(std::span<const uint8_t> bytes, std::size_t piece,
                                              bool kitty) {
    kax::KeyDecoder decoder;
    decoder.kitty = kitty;
    std::vector<kax::DecodedKey> out;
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
    const bool kitty = (data[0] & 0x80) != 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    if (decode_in_pieces(bytes, bytes.size() + 1, kitty) != decode_in_pieces(bytes, piece, kitty))
        std::abort();
    return 0;
}
