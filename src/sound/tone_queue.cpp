/*
 * First-in, first-out storage for tones and gaps, in a ring that wraps at its capacity.
 */
#include "sound/tone_queue.hpp"

namespace kax {

bool ToneQueue::push(const ToneEntry& entry) {
    if (full()) return false;
    // Head 36 and count 3 give slot 39 % 38 = 1.
    ring_[(head_ + count_) % tone_queue_capacity] = entry;
    ++count_;
    return true;
}

std::optional<ToneEntry> ToneQueue::pop() {
    if (empty()) return std::nullopt;
    const ToneEntry entry = ring_[head_];
    head_ = (head_ + 1) % tone_queue_capacity;
    --count_;
    return entry;
}

void ToneQueue::clear() {
    head_ = 0;
    count_ = 0;
}

}  // namespace kax
