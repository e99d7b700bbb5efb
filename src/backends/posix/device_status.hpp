#pragma once
// How the system's reports on a device write map onto the device statuses of the core.
#include "platform/platform.hpp"

namespace kax {

// A failed write to redirected standard output, by its errno.
DeviceStatus stream_status_for_errno(int error);

// A failed open or write on the printer, by its errno.
DeviceStatus printer_status_for_errno(int error);

// The printer's own status bits (LPGETSTATUS); ok when they name no fault.
DeviceStatus printer_status_for_lp_bits(int lp_status);

}  // namespace kax
