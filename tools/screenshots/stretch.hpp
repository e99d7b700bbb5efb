#pragma once
// The picture as a player sees it in the window: 720x400 stretched to the 4:3 of a PC
// monitor (720x540) by the window's own sharp stretch (platform/sharp_scale.hpp).
#include "screenshots/image.hpp"

namespace kax::shots {

// The rasteriser's 720x400 as the window shows it at 720x540.
Image as_shown(const Image& raster);

}  // namespace kax::shots
