#include "backends/window/session_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace kax {

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Where a systemd user session keeps its bus, and where the bus library looks for it.
bool session_bus_socket_there() {
    if (!set("XDG_RUNTIME_DIR")) return false;
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
}

}  // namespace

void start_no_session_bus() {
    if (set("DBUS_SESSION_BUS_ADDRESS") || session_bus_socket_there()) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace kax
