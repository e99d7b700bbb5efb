#include "backends/window/story_thread.hpp"

#include <pthread.h>

#include <exception>
#include <new>
#include <utility>

#include "platform/posix/report_line.hpp"

namespace kax {

bool StoryThread::start(Platform& platform, const std::function<int(Platform&)>& story,
                        std::function<void()> ended) {
    try {
        thread_ = std::thread([this, &platform, &story, ended = std::move(ended)] {
            pthread_setname_np(pthread_self(), story_thread_name);
            try {
                status_ = story(platform);
            } catch (const std::bad_alloc&) {
                // Not even the report could be made; everything was given back.
                report_line("Out of memory");
                status_ = exit_status_failure;
            }
            ended();
        });
    } catch (const std::exception&) {  // std::system_error, or std::bad_alloc for its state
        return false;
    }
    return true;
}

int StoryThread::join() {
    if (thread_.joinable()) thread_.join();
    return status_;
}

}  // namespace kax
