#include "backends/audio/sound_library.hpp"

#include <dlfcn.h>

namespace kax {

namespace {

thread_local bool quiet_thread = false;

// The library's log output before the filter took its place, for the other threads. The
// filter takes no data of its own: a thread that logs as it is installed may see the new
// function with the old data.
struct LogRoute {
    SDL_LogOutputFunction previous = nullptr;
    void* previous_data = nullptr;
};

LogRoute& log_route() {
    static LogRoute route;
    return route;
}

void filtered_log(void*, int category, SDL_LogPriority priority, const char* message) {
    const LogRoute& route = log_route();
    if (quiet_thread || route.previous == nullptr) return;
    route.previous(route.previous_data, category, priority, message);
}

// Installed once for the process, the first time the library is loaded; under the
// library's mutex, as every call for the tone device is.
void filter_log_output(const SoundCalls& sdl) {
    SDL_LogOutputFunction current = nullptr;
    void* data = nullptr;
    sdl.log_output(&current, &data);
    if (current == &filtered_log) return;
    log_route() = {current, data};
    sdl.set_log_output(&filtered_log, nullptr);
}

// ALSA's own error reports (a card that is not there, a plugin missing) go through this
// handler; ALSA is used by the sound library alone.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void quiet_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa(void* library) {
    using SetHandler = int (*)(AlsaErrorHandler);
    // Looked up through the library's handle: ALSA is among what it loaded, if at all.
    if (auto* set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) {
        set(&quiet_alsa_error);
    }
}

template <typename Function>
bool take(void* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(dlsym(library, name));
    return into != nullptr;
}

bool take_calls(void* library, SoundCalls& c) {
    return take(library, "SDL_SetHint", c.set_hint) &&
           take(library, "SDL_InitSubSystem", c.init_subsystem) &&
           take(library, "SDL_QuitSubSystem", c.quit_subsystem) &&
           take(library, "SDL_OpenAudioDevice", c.open_device) &&
           take(library, "SDL_PauseAudioDevice", c.pause_device) &&
           take(library, "SDL_CloseAudioDevice", c.close_device) &&
           take(library, "SDL_TLSCleanup", c.thread_cleanup) &&
           take(library, "SDL_LogGetOutputFunction", c.log_output) &&
           take(library, "SDL_LogSetOutputFunction", c.set_log_output);
}

}  // namespace

SoundLibrary::SoundLibrary(const std::string& name) {
    // Never unloaded: see the class.
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) return;
    if (!take_calls(handle_, calls_)) {
        ::dlclose(handle_);
        handle_ = nullptr;
        return;
    }
    // SDL's own SIGINT and SIGTERM handlers would only queue a quit event that nobody reads:
    // the program's handlers must see them.
    calls_.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    filter_log_output(calls_);
    quiet_alsa(handle_);
}

SoundLibrary::~SoundLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void quiet_this_thread() {
    quiet_thread = true;
}

std::mutex& sound_library_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace kax
