#pragma once
// Whether a process's sound device is open: SDL runs an audio thread of its own while it is
// (named SDLAudioP.. for a playback device).
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kax::test {

// "self" for this process, or a process id.
inline bool audio_thread_running(const std::string& process = "self") {
    std::error_code gone;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + process + "/task", gone)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.starts_with("SDLAudio")) return true;
    }
    return false;
}

}  // namespace kax::test
