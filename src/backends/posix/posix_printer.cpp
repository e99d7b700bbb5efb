#include "backends/posix/posix_printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "backends/posix/device_status.hpp"
#include "platform/write_all.hpp"

namespace kax {

namespace {

// The printer's status lines, if the device reports them.
DeviceStatus line_status(int fd) {
    int bits = 0;
    if (::ioctl(fd, LPGETSTATUS, &bits) != 0) return DeviceStatus::ok;
    return printer_status_for_lp_bits(bits);
}

}  // namespace

PosixPrinter::PosixPrinter() : PosixPrinter({"/dev/usb/lp0", "/dev/lp0"}) {}

PosixPrinter::PosixPrinter(std::vector<std::string> device_paths)
    : paths_(std::move(device_paths)) {}

PosixPrinter::~PosixPrinter() {
    if (fd_ >= 0) ::close(fd_);
}

DeviceStatus PosixPrinter::open_device() {
    for (const std::string& path : paths_) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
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
    const int error = write_all(fd_, bytes);
    if (error == 0) return DeviceStatus::ok;
    // The lines usually tell why the driver refused; errno only when they do not.
    const DeviceStatus after = line_status(fd_);
    return after != DeviceStatus::ok ? after : printer_status_for_errno(error);
}

}  // namespace kax
