/*
 * Finds where a CSI sequence ends and turns its parameter bytes into numbers that callers look up
 * by field and sub-field.
 */
#include "backends/terminal/escape_params.hpp"

#include <algorithm>

namespace kax {

namespace {

bool parameter_or_intermediate(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b >= 0x20 && b <= 0x3F;
}

bool final_byte(char c) {
    const auto b = static_cast<uint8_t>(c);
    return b >= 0x40 && b <= 0x7E;
}

}  // namespace

CsiSequence scan_csi(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && parameter_or_intermediate(s[i])) ++i;
    // Only parameter bytes so far, or none: the default result says unfinished.
    if (i == s.size()) return {};
    const CsiScan scan = final_byte(s[i]) ? CsiScan::complete : CsiScan::invalid;
    return {scan, s.substr(0, i), s[i], i + 1};
}

EscapeParams read_escape_params(std::string_view parameters) {
    EscapeParams p;
    // Every field starts with one absent number, so "1;;5" gives 1, absent, 5.
    p.fields.emplace_back(1);
    for (const char c : parameters) {
        if (c == ';') {
            p.fields.emplace_back(1);
        } else if (c == ':') {
            p.fields.back().emplace_back();
        } else if (c >= '0' && c <= '9') {
            std::optional<int>& n = p.fields.back().back();
            // Clamping at each digit keeps the next product near 11 million, well within a 32-bit
            // int.
            n = std::min(largest_escape_number, n.value_or(0) * 10 + (c - '0'));
        }
    }
    return p;
}

std::optional<int> escape_number(const EscapeParams& p, std::size_t field, std::size_t sub) {
    if (field >= p.fields.size() || sub >= p.fields[field].size()) return std::nullopt;
    return p.fields[field][sub];
}

}  // namespace kax
