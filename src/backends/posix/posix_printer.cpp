#include "backends/posix/posix_printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "backends/posix/device_status.hpp"

namespace kax {

namespace {

// A device that cannot tell when it takes bytes again (poll answers "ready", the write
// EAGAIN) is tried again after this pause, until the time-out.
constexpr std::chrono::milliseconds busy_device_retry{10};

// The printer's status lines, if the device reports them.
DeviceStatus line_status(int fd) {
    int bits = 0;
    if (::ioctl(fd, LPGETSTATUS, &bits) != 0) return DeviceStatus::ok;
    return printer_status_for_lp_bits(bits);
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace

PosixPrinter::PosixPrinter() : PosixPrinter({"/dev/usb/lp0", "/dev/lp0"}) {}

PosixPrinter::PosixPrinter(std::vector<std::string> device_paths,
                           std::chrono::milliseconds time_out)
    : paths_(std::move(device_paths)), time_out_(time_out) {}

PosixPrinter::~PosixPrinter() {
    if (fd_ >= 0) ::close(fd_);
}

DeviceStatus PosixPrinter::open_device() {
    for (const std::string& path : paths_) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) return DeviceStatus::ok;
        return printer_status_for_errno(errno);
    }
    return DeviceStatus::not_ready;  // no printer at all
}

DeviceStatus PosixPrinter::write(std::span<const uint8_t> bytes) {
    if (fd_ < 0) {
        const DeviceStatus opened = open_device();
        if (opened != DeviceStatus::ok) return opened;
    }
    const DeviceStatus before = line_status(fd_);
    if (before != DeviceStatus::ok) return before;
    const int error = write_in_time(bytes);
    if (error == 0) return DeviceStatus::ok;
    // The lines usually tell why the driver refused; errno only when they do not.
    const DeviceStatus after = line_status(fd_);
    return after != DeviceStatus::ok ? after : printer_status_for_errno(error);
}

// The time-out runs from the last byte the device took, as a port waits for each byte.
int PosixPrinter::write_in_time(std::span<const uint8_t> bytes) {
    auto deadline = std::chrono::steady_clock::now() + time_out_;
    bool waited_in_vain = false;  // the last wait said "ready", yet nothing was taken
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            deadline = std::chrono::steady_clock::now() + time_out_;
            waited_in_vain = false;
            continue;
        }
        if (n == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return errno;
        const int left = milliseconds_until(deadline);
        if (left == 0) return ETIMEDOUT;
        int ready = 0;
        if (waited_in_vain) {
            ready = ::poll(nullptr, 0, std::min(left, static_cast<int>(busy_device_retry.count())));
        } else {
            pollfd p{fd_, POLLOUT, 0};
            ready = ::poll(&p, 1, left);
        }
        if (ready < 0 && errno != EINTR) return errno;
        waited_in_vain = ready > 0;
    }
    return 0;
}

}  // namespace kax
