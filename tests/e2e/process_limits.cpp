/*
 * Sets the calling process's soft and hard limits together, 1 GiB of stack against 512 MiB of
 * address space, and both pass on through execv.
 */
#include "e2e/process_limits.hpp"

#include <sys/resource.h>

namespace kax::test {

void leave_no_room_for_threads() {
    constexpr rlim_t thread_stack_bytes = rlim_t{1} << 30;  // new threads get this much
    constexpr rlim_t address_space_bytes = rlim_t{512} << 20;
    const rlimit stack{thread_stack_bytes, thread_stack_bytes};
    const rlimit space{address_space_bytes, address_space_bytes};
    ::setrlimit(RLIMIT_STACK, &stack);
    ::setrlimit(RLIMIT_AS, &space);
}

}  // namespace kax::test
