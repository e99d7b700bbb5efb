/*
 * Checks a ring queue of three slots: a push into a full ring is refused, and items leave in the
 * order they came, even after the storage wraps.
 */
#include "core/ring.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kax {
namespace {

// Leaves the ring empty, which the caller then relies on.
std::vector<int> drain(Ring<int, 3>& ring) {
    std::vector<int> out;
    while (auto item = ring.pop()) out.push_back(*item);
    return out;
}

TEST(Ring, RefusesWhenFullAndKeepsItsOrderAcrossTheWrap) {
    Ring<int, 3> ring;
    EXPECT_TRUE(ring.push(1));
    EXPECT_TRUE(ring.push(2));
    EXPECT_TRUE(ring.push(3));
    EXPECT_TRUE(ring.full());
    EXPECT_FALSE(ring.push(4));  // dropped, nothing overwritten
    EXPECT_EQ(ring.pop(), 1);
    EXPECT_TRUE(ring.push(5));  // into the slot the first one left
    EXPECT_EQ(drain(ring), (std::vector<int>{2, 3, 5}));
    EXPECT_TRUE(ring.empty());

    ring.push(6);
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_FALSE(ring.pop().has_value());
}

}  // namespace
}  // namespace kax
