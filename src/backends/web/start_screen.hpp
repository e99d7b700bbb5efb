#pragma once
// The page's own first screen, before the program starts: browsers let a page sound only
// after the player has pressed a key or clicked, so the program waits for that here.
#include "platform/display.hpp"

namespace kax {

ScreenPicture start_screen();

}  // namespace kax
