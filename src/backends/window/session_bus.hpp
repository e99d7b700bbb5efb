#pragma once
// SDL asks the desktop's session bus for the screen saver and input methods. Where there is
// no session bus (bare X, Xvfb, a forwarded display), the bus library would start one of its
// own through dbus-launch, tied to the display: a bus daemon that outlives the game. The
// window starts none: where the session has a bus it is used; where it has none, the bus
// library is told there is none, and SDL goes on without one.
namespace kax {

// Before SDL starts and before any other thread: DBUS_SESSION_BUS_ADDRESS is set to
// "disabled:" unless it names a bus or the session's bus socket ($XDG_RUNTIME_DIR/bus) is there.
void start_no_session_bus();

}  // namespace kax
