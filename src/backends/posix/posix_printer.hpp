#pragma once
// The printer: the first parallel or USB printer device that exists.
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace kax {

class PosixPrinter final : public Printer {
  public:
    PosixPrinter();  // the usual device paths
    explicit PosixPrinter(std::vector<std::string> device_paths);
    ~PosixPrinter() override;
    PosixPrinter(const PosixPrinter&) = delete;
    PosixPrinter& operator=(const PosixPrinter&) = delete;

    // Opens the device on the first write; with none, the printer is not ready.
    DeviceStatus write(std::span<const uint8_t> bytes) override;

  private:
    DeviceStatus open_device();

    std::vector<std::string> paths_;
    int fd_ = -1;
};

}  // namespace kax
