#pragma once
// The tone queue: a fixed ring of tone and gap entries between play_tune and the tune
// player. Not synchronised by itself: SoundState's lock guards it.
#include <cstddef>
#include <cstdint>

#include "core/ring.hpp"

namespace kax {

enum class EntryKind : uint8_t { note, gap };

struct ToneEntry {
    EntryKind kind = EntryKind::gap;
    uint16_t duration = 0;  // music clock ticks, 1 to 65,535
    uint16_t hz = 0;        // the tone's frequency; 0 for a gap
    bool operator==(const ToneEntry&) const = default;
};

inline constexpr std::size_t tune_buffer_bytes = 256;
inline constexpr std::size_t tone_queue_capacity = 38;
// kind, duration and pitch: what one entry needs of the tune buffer.
inline constexpr std::size_t tone_entry_bytes = 1 + 2 + 2;
static_assert(tone_queue_capacity * tone_entry_bytes <= tune_buffer_bytes,
              "the ring must fit in the tune buffer");

using ToneQueue = Ring<ToneEntry, tone_queue_capacity>;

}  // namespace kax
