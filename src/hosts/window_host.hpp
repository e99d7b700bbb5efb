#pragma once
// kax-window's host: the window back end on the host's waiter, tone device, streams and
// printer.
#include <functional>

#include "platform/psf_font.hpp"
#include "platform/platform.hpp"

namespace kax {

// kax-window's whole run with the font read: the window opened (or a line on standard error
// and status 1 when it cannot be), the story played in it; returns the exit status.
int play_in_window(const VgaFont& font, const std::function<int(Platform&)>& story);

}  // namespace kax
