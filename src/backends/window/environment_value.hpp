#pragma once
// A variable of the environment as the window's libraries read it: set and not empty.
#include <cstdlib>

namespace kax {

// Its value; nullptr where it is unset or empty.
inline const char* environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace kax
