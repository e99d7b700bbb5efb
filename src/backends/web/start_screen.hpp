#pragma once
// The page's own first screen, before the program starts: browsers let a page sound only
// after the player has pressed a key or clicked, so the program waits for that here. Its two
// lines are the page's words, in the page's language (UTF-8).
#include <string_view>

#include "platform/display.hpp"

namespace kax {

ScreenPicture start_screen(std::string_view prompt, std::string_view note);

}  // namespace kax
