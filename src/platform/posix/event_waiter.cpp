#include "platform/posix/event_waiter.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>

#include "platform/pc_clock.hpp"

namespace kax {

namespace {

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * nanoseconds_per_second +
           static_cast<uint64_t>(ts.tv_nsec);
}

// The clock's origin: ticks count from here. Set during static initialisation, i.e. at
// process start, before any thread exists.
const uint64_t clock_origin_ns = monotonic_ns();

// The monotonic time at which system tick number `tick` begins.
uint64_t system_tick_start_ns(uint64_t tick) {
    return clock_origin_ns + tick_start_ns(tick, input_clocks_per_system_tick);
}

timespec as_timespec(uint64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / nanoseconds_per_second);
    ts.tv_nsec = static_cast<long>(ns % nanoseconds_per_second);
    return ts;
}

uint32_t* futex_word(std::atomic<uint32_t>& counter) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    static_assert(std::atomic<uint32_t>::is_always_lock_free);
    return reinterpret_cast<uint32_t*>(&counter);
}

// Sleeps while the counter still holds `seen`, until an absolute monotonic deadline (or
// forever). A notify between reading `seen` and this call makes it return at once.
void futex_wait(std::atomic<uint32_t>& counter, uint32_t seen, std::optional<uint64_t> deadline) {
    if (deadline) {
        const timespec ts = as_timespec(*deadline);
        // FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC time, immune to wake-up drift.
        syscall(SYS_futex, futex_word(counter), FUTEX_WAIT_BITSET_PRIVATE, seen, &ts, nullptr,
                FUTEX_BITSET_MATCH_ANY);
    } else {
        syscall(SYS_futex, futex_word(counter), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    }
}

}  // namespace

uint64_t system_ticks_now() {
    return ticks_in_ns(monotonic_ns() - clock_origin_ns, input_clocks_per_system_tick);
}

void EventWaiter::notify() {
    counter_.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, futex_word(counter_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void EventWaiter::block_until(const std::function<bool()>& done) {
    // The tick up to which boundaries have been delivered; not counting while no timed
    // wait runs, since ticks then change nothing and are not made up for later.
    bool counting = false;
    uint64_t delivered_to = 0;
    for (;;) {
        if (done()) return;
        const uint32_t seen = counter_.load(std::memory_order_acquire);
        if (done()) return;
        CoreEvents* events = events_.load();
        if (events == nullptr || !events->timer_wanted()) {
            counting = false;
            futex_wait(counter_, seen, std::nullopt);
            continue;
        }
        const uint64_t now = system_ticks_now();
        if (!counting) {
            counting = true;
            delivered_to = now;  // count from the first boundary after now
        }
        if (now > delivered_to) {
            while (delivered_to < now && events->timer_wanted()) {
                ++delivered_to;
                events->timer_tick();
            }
            delivered_to = now;
            continue;
        }
        futex_wait(counter_, seen, system_tick_start_ns(delivered_to + 1));
    }
}

void EventWaiter::sleep_ticks(uint32_t ticks) {
    const uint64_t deadline = monotonic_ns() + tick_start_ns(ticks, input_clocks_per_system_tick);
    const timespec ts = as_timespec(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace kax
