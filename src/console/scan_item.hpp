#pragma once
// Taking one text item off an accepted answer line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kax {

struct Item {
    std::string text;
    std::optional<uint8_t> delimiter;  // the byte behind the item; none at the end of the line
    bool operator==(const Item&) const = default;
};

// Blanks are skipped; a quoted item runs to the closing quote (or the end) and may hold
// commas; otherwise the item runs to a comma or the end, without its trailing spaces.
Item scan_item(std::string_view text, std::size_t start);

}  // namespace kax
