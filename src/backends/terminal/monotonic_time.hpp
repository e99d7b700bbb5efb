#pragma once
// The monotonic clock the terminal's own timers count on: the replies' time limit, a lone
// ESC's wait and the blink's turns.
#include <time.h>

#include <cstdint>

namespace kax {

inline int64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

inline int64_t monotonic_ms() {
    return monotonic_us() / 1000;
}

}  // namespace kax
