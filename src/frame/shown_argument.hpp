#pragma once
// An argument as an error line shows it: quoted, with nothing in it a terminal would take
// as a command, and short.
#include <cstddef>
#include <string>
#include <string_view>

namespace kax {

// The characters of an argument that are shown; a longer one is cut, marked "...".
inline constexpr std::size_t shown_argument_characters = 64;

// 'text' when the shown part is plain; $'text' (as a shell reads it back) when it holds a
// control character (C0, DEL, C1) or bytes that are no UTF-8: those are C escapes or octal,
// and ' and \ are escaped too.
std::string shown_argument(std::string_view argument);

}  // namespace kax
