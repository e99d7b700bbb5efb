/*
 * Gathers hints of a sound output in order: environment variables, then device nodes, then server
 * sockets, stopping at the first one found. No device or socket is opened, so true means only that
 * loading the library is worth a try.
 */
#include "backends/audio/sound_output.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <string_view>

namespace kax {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A sound card's playback device: /dev/snd/pcmC<card>D<device>p.
bool has_playback_device(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        // The last letter gives the direction: pcmC0D0p passes, while the capture device pcmC0D0c
        // does not.
        if (name.starts_with("pcmC") && name.ends_with('p')) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

bool sound_output_may_exist(const EnvLookup& env, const std::string& root) {
    constexpr std::array named = {"SDL_AUDIODRIVER", "AUDIODEV", "PULSE_SERVER", "PIPEWIRE_REMOTE"};
    for (const char* variable : named) {
        const char* value = env(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    if (has_playback_device(root + "/dev/snd") || exists(root + "/dev/dsp")) return true;
    if (exists(root + "/run/pulse/native")) return true;  // a system-wide sound server
    const char* runtime = env("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    // No slash is added, since the variable holds an absolute path: "/run/user/1000" under root
    // "/tmp/r" becomes "/tmp/r/run/user/1000".
    const std::string user = root + runtime;
    return exists(user + "/pulse/native") || exists(user + "/pipewire-0");
}

}  // namespace kax
