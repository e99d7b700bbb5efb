/*
 * Pushes a buffer out through short writes, signals and full non-blocking descriptors, sleeping in
 * poll instead of spinning.
 */
#include "platform/posix/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kax {

void wait_until_ready(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

int write_all(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_until_ready(fd, POLLOUT);
                continue;
            }
            return errno;
        }
        // Without this, a write that takes nothing would be repeated forever.
        if (n == 0) return EIO;
        // After 4 of 10 bytes, the next write starts at offset 4 with 6 left.
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace kax
