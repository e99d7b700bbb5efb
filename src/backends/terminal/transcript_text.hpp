#pragma once
// The transcript of a redirected standard output that is a terminal all the same (kax started
// in the background): its code page 437 bytes as the terminal's character set shows them. A
// file or a pipe keeps the exact bytes.
#include <cstdint>
#include <span>
#include <string>

#include "backends/terminal/terminal_traits.hpp"

namespace kax {

// The control codes (line ends, tabs, the bell) stay as they are; every other byte is the
// glyph the screen would show for it.
std::string transcript_for_terminal(std::span<const uint8_t> cp437, const TerminalTraits& terminal);

}  // namespace kax
