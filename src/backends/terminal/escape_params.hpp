#pragma once
// CSI sequences as terminal input carries them: where one ends, and the numbers of its
// parameters. The key decoders and the replies to the queries all read them here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kax {

// A longer number saturates here instead of overflowing. It is the largest code point,
// which the text field of a kitty key event may carry.
inline constexpr int largest_escape_number = 0x10FFFF;

enum class CsiScan : uint8_t {
    complete,
    unfinished,  // the final byte has not arrived yet
    invalid,     // a byte that can be neither a parameter nor a final byte
};

// A CSI sequence from the first byte after "ESC [": parameter and intermediate bytes
// (0x20-0x3F), then a final byte (0x40-0x7E).
struct CsiSequence {
    CsiScan scan = CsiScan::unfinished;
    std::string_view parameters;  // the bytes before the final byte
    char final_byte = 0;
    std::size_t length = 0;  // up to and with the final byte, or with the invalid byte
};

CsiSequence scan_csi(std::string_view after_introducer);

// Parameters: fields separated by ';', each of numbers separated by ':'. Other bytes
// (private markers, intermediates) are passed over.
struct EscapeParams {
    std::vector<std::vector<std::optional<int>>> fields;  // a number left empty is absent
};

EscapeParams read_escape_params(std::string_view parameters);

// The number at a field and sub-field; none when absent or left empty.
std::optional<int> escape_number(const EscapeParams& params, std::size_t field,
                                 std::size_t sub = 0);

}  // namespace kax
