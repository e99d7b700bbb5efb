#pragma once
// The thread the window program's story runs on, beside the SDL loop on the main thread, and
// named for what it runs (top -H, a debugger).
#include <functional>
#include <thread>

#include "platform/platform.hpp"

namespace kax {

// The story thread's name (at most 15 characters, as Linux keeps them).
inline constexpr const char* story_thread_name = "kax-story";

class StoryThread {
  public:
    StoryThread() = default;
    ~StoryThread() { join(); }
    StoryThread(const StoryThread&) = delete;
    StoryThread& operator=(const StoryThread&) = delete;

    // Runs the story with the platform; `ended` is called on the story's thread once it has
    // ended. False where no thread can be had: nothing runs.
    bool start(Platform& platform, const std::function<int(Platform&)>& story,
               std::function<void()> ended);
    // Waits for the story's end; its status.
    int join();

  private:
    std::thread thread_;
    int status_ = 0;
};

}  // namespace kax
