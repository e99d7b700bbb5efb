#pragma once
// kax-window's host: the window back end on the host's waiter, tone device, streams and
// printer.
#include <functional>

#include "platform/platform.hpp"

namespace kax {

// kax-window's whole run: the console font read (without it the window cannot show a
// thing, so it is read before anything is opened), the window opened, the story played in
// it. A font or a window that cannot be had, or no memory for them, is a line on standard
// error and status 1. Returns the exit status.
int play_in_window(const std::function<int(Platform&)>& story);

}  // namespace kax
