#include "backends/window/session_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "backends/window/environment_value.hpp"

namespace kax {

namespace {

// Where a systemd user session keeps its bus, and where the bus library looks for it.
bool session_bus_socket_there() {
    const char* runtime = environment_value("XDG_RUNTIME_DIR");
    if (runtime == nullptr) return false;
    const std::string path = std::string(runtime) + "/bus";
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
}

}  // namespace

void start_no_session_bus() {
    if (environment_value("DBUS_SESSION_BUS_ADDRESS") != nullptr || session_bus_socket_there()) {
        return;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace kax
