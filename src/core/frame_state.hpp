#pragma once
// The frame's record: its endings, the error state, the start-up and exit lists the
// modules add their steps to, and what start-up took from the system. Its operations
// are frame/'s.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/ending_table.hpp"
#include "platform/platform.hpp"

namespace kax {

struct Runtime;

// A start-up step: the answer to the memory request it makes, if any.
using StartupStep = std::function<MemoryAnswer(Runtime&)>;
using ExitStep = std::function<void(Runtime&)>;

struct FrameState {
    Endings endings;           // put in place first by start-up
    uint16_t error_state = 0;  // 0 while no error is being reported
    std::vector<StartupStep> startup_list;
    std::vector<ExitStep> exit_list;
    std::unique_ptr<CoreEvents> hooks;  // the event sources' way into the modules
    bool hooks_installed = false;
    bool taken_over = false;                   // the process holds the console, break checking off
    std::atomic<bool> close_requested{false};  // set by the event sources: the window closed
    std::optional<int> ending_status;          // the status of the ending under way
};

}  // namespace kax
