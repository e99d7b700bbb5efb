#pragma once
// The story: one fixed run of console operations from the title to GAME OVER.
namespace kax {

struct Runtime;

// The story's single entry; it ends the program and never returns.
[[noreturn]] void run_story(Runtime& rt);

}  // namespace kax
