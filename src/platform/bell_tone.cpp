/*
 * One deadline is the bell's whole state: a ring sets it, a tune or its expiry clears it.
 */
#include "platform/bell_tone.hpp"

namespace kax {

namespace {

// The end is exclusive: at exactly `ends` the tone is over and a new ring starts.
bool sounds(const BellTone& bell, std::chrono::microseconds now) {
    return bell.ends && now < *bell.ends;
}

}  // namespace

bool ring_bell(BellTone& bell, std::chrono::microseconds now) {
    if (sounds(bell, now)) return false;
    bell.ends = now + bell_length;
    return true;
}

bool bell_gives_way(BellTone& bell, std::chrono::microseconds now) {
    const bool silence = sounds(bell, now);
    bell.ends.reset();
    return silence;
}

bool bell_ends(BellTone& bell, std::chrono::microseconds now) {
    if (!bell.ends || sounds(bell, now)) return false;
    bell.ends.reset();
    return true;
}

}  // namespace kax
