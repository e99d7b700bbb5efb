#pragma once
// What the system's report on a device write means for the program: the run-time error of
// a critical device error, and the rule for redirected standard output.
#include <cstdint>

#include "platform/platform.hpp"

namespace kax {

struct Runtime;

// The run-time error a critical device error gives (0 for none).
uint16_t device_error_number(DeviceStatus status);

// A write to redirected standard output: a plain refusal (a closed pipe, a full disk) is not
// reported and printing goes on; a critical device error ends the program with its report.
void check_output_status(Runtime& rt, DeviceStatus status);

// What standard output has kept back is written, under the same rule.
void flush_output(Runtime& rt);

}  // namespace kax
