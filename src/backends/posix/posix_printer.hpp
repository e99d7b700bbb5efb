#pragma once
// The printer: the first parallel or USB printer device that exists.
#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace kax {

// How long a printer that takes no byte is waited for before the write is a time-out, as
// a PC's printer port gives a busy printer some seconds and then gives up.
inline constexpr std::chrono::milliseconds printer_time_out = std::chrono::seconds(10);

class PosixPrinter final : public Printer {
  public:
    PosixPrinter();  // the usual device paths
    explicit PosixPrinter(std::vector<std::string> device_paths,
                          std::chrono::milliseconds time_out = printer_time_out);
    ~PosixPrinter() override;
    PosixPrinter(const PosixPrinter&) = delete;
    PosixPrinter& operator=(const PosixPrinter&) = delete;

    // Opens the device on the first write; with none, the printer is not ready. Neither
    // the open nor the write blocks: a device that nothing answers on (a FIFO without a
    // reader) is not ready at once, one that takes no byte within the time-out is not
    // ready then.
    DeviceStatus write(std::span<const uint8_t> bytes) override;

  private:
    DeviceStatus open_device();
    // 0, or the errno that stopped the write (ETIMEDOUT: no byte taken within the time-out).
    int write_in_time(std::span<const uint8_t> bytes);

    std::vector<std::string> paths_;
    std::chrono::milliseconds time_out_;
    int fd_ = -1;
};

}  // namespace kax
