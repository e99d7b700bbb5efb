#include "backends/posix/device_status.hpp"

#include <linux/lp.h>

#include <cerrno>

namespace kax {

DeviceStatus stream_status_for_errno(int error) {
    switch (error) {
        // A read-only medium or a refused permission: the system's "write-protected".
        case EROFS:
        case EACCES:
        case EPERM:
            return DeviceStatus::write_protected;
        // The medium itself failed: a critical error.
        case EIO:
            return DeviceStatus::other_critical;
        // The device behind the stream has gone away.
        case ENXIO:
        case ENODEV:
            return DeviceStatus::bad_unit;
        // A closed pipe, a full disk, a non-blocking stream that is full, a file grown too
        // large, anything else: refused without a critical error, which printing ignores.
        default:
            return DeviceStatus::refused;
    }
}

DeviceStatus printer_status_for_errno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return DeviceStatus::write_protected;
        // The parallel port driver reports paper out this way.
        case ENOSPC:
            return DeviceStatus::out_of_paper;
        // No such device, nothing answering on the port, or no byte taken in time.
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case EBUSY:
        case ETIMEDOUT:
            return DeviceStatus::not_ready;
        default:
            return DeviceStatus::refused;
    }
}

DeviceStatus printer_status_for_lp_bits(int lp_status) {
    // The port's lines, tested in the order the driver itself tests them.
    if (lp_status & LP_POUTPA) return DeviceStatus::out_of_paper;
    if (!(lp_status & LP_PSELECD)) return DeviceStatus::not_ready;
    if (!(lp_status & LP_PERRORP)) return DeviceStatus::write_fault;  // error line is active low
    return DeviceStatus::ok;
}

}  // namespace kax
