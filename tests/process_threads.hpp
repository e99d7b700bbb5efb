#pragma once
// The threads of a process by their names (/proc/<process>/task/*/comm): a program's story
// thread, or SDL's audio thread, which runs while a sound device is open (named SDLAudioP..
// for a playback device).
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace kax::test {

// The first thread (the lowest id) of a process ("self", or a process id) whose name is
// `named`; 0 for none.
inline pid_t first_thread(const std::string& process,
                          const std::function<bool(std::string_view)>& named) {
    std::error_code gone;
    pid_t found = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + process + "/task", gone)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        const auto tid = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
        if (named(name) && (found == 0 || tid < found)) found = tid;
    }
    return found;
}

inline bool audio_thread_running(const std::string& process = "self") {
    return first_thread(process,
                        [](std::string_view name) { return name.starts_with("SDLAudio"); }) != 0;
}

}  // namespace kax::test
