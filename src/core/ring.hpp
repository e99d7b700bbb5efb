#pragma once
// A fixed first-in first-out ring. Not synchronised by itself: its owner guards it.
#include <array>
#include <cstddef>
#include <optional>

namespace kax {

template <typename T, std::size_t Capacity>
class Ring {
  public:
    static constexpr std::size_t capacity = Capacity;

    // False when the ring is full; the item is then not queued.
    bool push(const T& item) {
        if (full()) return false;
        items_[(head_ + count_) % capacity] = item;
        ++count_;
        return true;
    }
    std::optional<T> pop() {
        if (empty()) return std::nullopt;
        const T item = items_[head_];
        head_ = (head_ + 1) % capacity;
        --count_;
        return item;
    }
    void clear() {
        head_ = 0;
        count_ = 0;
    }
    bool full() const { return count_ == capacity; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

  private:
    std::array<T, capacity> items_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace kax
