#pragma once
// Limits a test puts on the program it starts.

namespace kax::test {

// Limits for the calling process under which the main thread runs but no further thread can
// be created: every thread's stack would be larger than the address space allowed.
void leave_no_room_for_threads();

}  // namespace kax::test
