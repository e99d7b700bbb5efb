#pragma once
// The README's pictures: the story's screens drawn by the window's rasteriser with the VGA
// font, and kept in a folder; a picture there is stale when it is not, byte for byte, what
// the game draws now.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/psf_font.hpp"

namespace kax::shots {

struct Picture {
    std::string file;  // the name in the folder
    std::vector<uint8_t> png;
};

struct Pictures {
    std::vector<Picture> pictures;
    std::string error;  // why they could not be made; then there are none
};

// Plays the story on the sim and in a terminal (kax, the program given) and draws every shot
// of the play: window shots as the window shows them (720x540), the terminal shot as a
// terminal's square pixels show it (720x400, not stretched).
Pictures make_pictures(const VgaFont& font, const char* kax_program);

// One line for each picture the folder lacks or holds in another form, saying how to mend it.
std::vector<std::string> stale_pictures(const std::filesystem::path& folder,
                                        const std::vector<Picture>& pictures);

// Writes the pictures into the folder; the error, if one could not be written.
std::string write_pictures(const std::filesystem::path& folder,
                           const std::vector<Picture>& pictures);

}  // namespace kax::shots
