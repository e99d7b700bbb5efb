#pragma once
// A minimal PNG writer over zlib: 8-bit RGB, no interlace, and no chunk that changes from run
// to run (no time, no text), so the same picture gives the same bytes every time.
#include <cstdint>
#include <vector>

#include "screenshots/image.hpp"

namespace kax::shots {

// The PNG file of the image; the alpha of its pixels is dropped (they are opaque).
std::vector<uint8_t> encode_png(const Image& image);

}  // namespace kax::shots
