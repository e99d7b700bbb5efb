#pragma once
// SDL2's audio, loaded when the sound device is first opened, on the thread that opens it:
// the library and the fifty it needs are most of a start's time and of the memory, and a
// machine with no sound output never needs them.
#include <SDL.h>

#include <mutex>
#include <string>

namespace kax {

// The library's functions the tone device calls, checked against its own declarations.
struct SoundCalls {
    decltype(&SDL_SetHint) set_hint = nullptr;
    decltype(&SDL_InitSubSystem) init_subsystem = nullptr;
    decltype(&SDL_QuitSubSystem) quit_subsystem = nullptr;
    decltype(&SDL_OpenAudioDevice) open_device = nullptr;
    decltype(&SDL_PauseAudioDevice) pause_device = nullptr;
    decltype(&SDL_CloseAudioDevice) close_device = nullptr;
    decltype(&SDL_TLSCleanup) thread_cleanup = nullptr;
    decltype(&SDL_LogGetOutputFunction) log_output = nullptr;
    decltype(&SDL_LogSetOutputFunction) set_log_output = nullptr;
};

// The library, loaded by the constructor on the calling thread; calls() is nullptr where
// it cannot be loaded or lacks one of the functions. Once loaded it stays for the process's
// life (its threads and thread-local keys may outlive any one device): the destructor only
// drops this reference.
//
// What the library and those it loads would print of their probing (no sound card, the
// disk driver's banner) is dropped on the threads that call it for the tone device and on
// its audio thread (quiet_this_thread()); what any other thread says is left alone.
class SoundLibrary {
  public:
    explicit SoundLibrary(const std::string& name);
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    const SoundCalls* calls() const { return handle_ != nullptr ? &calls_ : nullptr; }

  private:
    void* handle_ = nullptr;
    SoundCalls calls_;
};

// The sound library's messages on the calling thread are dropped from now on.
void quiet_this_thread();

// One thread at a time calls into the sound library for a tone device: one left behind at
// the end, still inside it, must not meet the next one there.
std::mutex& sound_library_mutex();

}  // namespace kax
