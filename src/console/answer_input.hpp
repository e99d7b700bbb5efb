#pragma once
// The answer line: the "? " prompt, a one-line screen editor and the item it yields.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.hpp"

namespace kax {

struct Runtime;

inline constexpr std::size_t answer_limit = 255;

// Shows "? ", edits one line and stores its item in the variable; returns only with an
// accepted line.
void read_answer(Runtime& rt, std::string& variable);

}  // namespace kax
