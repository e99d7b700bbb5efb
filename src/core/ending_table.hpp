#pragma once
// The frame's endings as the frame's record holds them: start-up fills them in, and
// core/endings.hpp calls them.
#include <cstdint>

namespace kax {

struct Runtime;

struct Endings {
    void (*end_program)(Runtime& rt) = nullptr;
    void (*stop_on_break)(Runtime& rt) = nullptr;
    void (*stop_on_error)(Runtime& rt, uint16_t number) = nullptr;
    void (*end_on_close)(Runtime& rt) = nullptr;
};

}  // namespace kax
