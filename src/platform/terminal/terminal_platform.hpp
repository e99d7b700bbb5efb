#pragma once
// Placeholder until the terminal back end lands.
#include "platform/sim/sim_platform.hpp"
namespace kax {
class TerminalPlatform {
public:
    Platform& platform() { return sim_.platform(); }
private:
    SimPlatform sim_;
};
}  // namespace kax
