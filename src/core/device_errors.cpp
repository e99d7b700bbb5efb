/*
 * Turns a device status into a run-time error number and ends the program for the critical ones; a
 * refused write to standard output passes without a report.
 */
#include "core/device_errors.hpp"

#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/runtime.hpp"

namespace kax {

uint16_t device_error_number(DeviceStatus status) {
    switch (status) {
        // Zero covers refusal as well as success, so a caller that treats refusal as an error
        // needs its own number, as echo_to_printer does.
        case DeviceStatus::ok:
        case DeviceStatus::refused:
            return 0;
        case DeviceStatus::write_protected:
            return permission_denied;
        case DeviceStatus::bad_unit:
            return device_unavailable;
        case DeviceStatus::out_of_paper:
            return out_of_paper;
        case DeviceStatus::write_fault:
            return device_fault;
        case DeviceStatus::not_ready:
            return device_timeout;
        case DeviceStatus::disk_not_ready:
            return disk_not_ready;
        case DeviceStatus::bad_media:
            return disk_media_error;
        case DeviceStatus::other_critical:
            return device_io_error;
    }
    return device_io_error;
}

void check_output_status(Runtime& rt, DeviceStatus status) {
    // Filtering both quiet statuses first keeps stop_on_error from being called with 0.
    if (status != DeviceStatus::ok && status != DeviceStatus::refused) {
        stop_on_error(rt, device_error_number(status));
    }
}

void flush_output(Runtime& rt) {
    if (rt.streams.output_redirected) check_output_status(rt, rt.platform.streams.flush_output());
}

}  // namespace kax
