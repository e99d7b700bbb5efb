// Whether the sound library is worth loading: a machine's sound outputs, from its
// environment and its files.
#include "backends/audio/sound_output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kax {
namespace {

struct Machine {
    std::map<std::string, std::string> environment;
    std::vector<std::string> files;  // under the machine's root
    bool may_sound;
};

TEST(SoundOutput, TheLibraryIsLoadedOnlyWhereASoundOutputMayBe) {
    const Machine machines[] = {
        {{}, {}, false},
        {{{"SDL_AUDIODRIVER", "disk"}}, {}, true},
        {{{"SDL_AUDIODRIVER", ""}}, {}, false},
        {{{"PULSE_SERVER", "tcp:10.0.0.1"}}, {}, true},
        {{}, {"dev/snd/pcmC0D0p"}, true},
        // A card that only records, and the sequencer and timer: nothing to play on.
        {{}, {"dev/snd/pcmC0D0c", "dev/snd/controlC0", "dev/snd/seq", "dev/snd/timer"}, false},
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"run/user/1000/pulse/native"}, true},
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"run/user/1000/pipewire-0"}, true},
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"run/user/1000/bus"}, false},
        {{}, {"run/pulse/native"}, true},  // a sound server for the whole system
    };
    int number = 0;
    for (const Machine& m : machines) {
        SCOPED_TRACE(number);
        const std::filesystem::path root =
            std::filesystem::path(::testing::TempDir()) /
            ("kax-sound-output-" + std::to_string(getpid()) + "-" + std::to_string(number++));
        for (const std::string& file : m.files) {
            std::filesystem::create_directories((root / file).parent_path());
            std::ofstream(root / file).put('\0');
        }
        const auto env = [&m](const char* name) -> const char* {
            const auto found = m.environment.find(name);
            return found == m.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(sound_output_may_exist(env, root.string()), m.may_sound);
        std::filesystem::remove_all(root);
    }
}

}  // namespace
}  // namespace kax
