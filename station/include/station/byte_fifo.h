// A bounded byte queue as the board's FIFO chips hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace station {

class ByteFifo {
 public:
  explicit ByteFifo(std::size_t capacity) : capacity_(capacity) {}

  // False (and the byte is lost) when the FIFO is full.
  bool Push(uint8_t byte) {
    if (bytes_.size() >= capacity_) return false;
    bytes_.push_back(byte);
    ++pushed_;
    return true;
  }
  // Nothing when empty.
  std::optional<uint8_t> Pop() {
    if (bytes_.empty()) return std::nullopt;
    const uint8_t byte = bytes_.front();
    bytes_.pop_front();
    ++consumed_;
    return byte;
  }
  void Clear() {
    consumed_ += bytes_.size();
    bytes_.clear();
  }

  std::size_t Size() const { return bytes_.size(); }
  bool Empty() const { return bytes_.empty(); }
  std::size_t Capacity() const { return capacity_; }
  // Bytes ever stored, and bytes ever taken out (popped or cleared): the
  // position of a byte in the stream tells whether the reader has reached it.
  uint64_t PushedTotal() const { return pushed_; }
  uint64_t ConsumedTotal() const { return consumed_; }

 private:
  std::size_t capacity_;
  std::deque<uint8_t> bytes_;
  uint64_t pushed_ = 0;
  uint64_t consumed_ = 0;
};

}  // namespace station
