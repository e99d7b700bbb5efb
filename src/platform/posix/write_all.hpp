#pragma once
// Writing to a descriptor until everything is out: the terminal, the streams and the printer
// all need it.
#include <cstdint>
#include <span>
#include <string_view>

namespace kax {

// Waits until a descriptor that another process made non-blocking can take or give bytes
// (events: POLLOUT or POLLIN); its readiness, or an error poll reports, ends the wait.
void wait_until_ready(int fd, short events);

// Writes all bytes to a descriptor, retrying on EINTR and waiting where a non-blocking one
// is full; 0 or the errno that stopped it.
int write_all(int fd, std::span<const uint8_t> bytes);

inline int write_all(int fd, std::string_view text) {
    return write_all(fd, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace kax
