#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorvane_belt_data/models/point.h"

namespace quorvane {

// Positions of the adjustable pulley mapped to what was found there: open addressing over the
// coordinates' bits, no allocation once grown, emptied in place when the pair changes. The values
// are kept apart from the slots, in insertion order, so that a table of large values grows and
// empties without touching the values of slots never used.
template <typename Value>
class PositionTable {
 public:
  // The value at `p`, or null.
  Value* find(const Point& p);
  // The value at `p`, made by `make()` when absent. The reference holds until the next insert.
  template <typename Make>
  Value& findOrInsert(const Point& p, Make&& make);
  // The value at `p`, value-initialised in place when absent. The same hold.
  Value& findOrAdd(const Point& p);
  void clear();

 private:
  // The value at `p`, `add()` appending it to _values when absent.
  template <typename Add>
  Value& findOr(const Point& p, Add&& add);
  // A slot is in use when it holds the table's current stamp: emptying the table takes a new
  // stamp instead of a pass over every slot, and slots are wiped only when the stamps run out.
  struct Slot {
    std::uint64_t x = 0, y = 0;
    std::uint32_t value = 0;  // position in _values
    std::uint8_t stamp = 0;
  };
  std::size_t slotOf(std::uint64_t x, std::uint64_t y) const;
  bool used(const Slot& slot) const { return slot.stamp == _stamp; }
  void grow();
  std::vector<Slot> _slots;
  std::vector<Value> _values;
  std::uint8_t _stamp = 1;
  int _shift = 64;  // 64 less log2 of the slot count
};

template <typename Value>
std::size_t PositionTable<Value>::slotOf(std::uint64_t x, std::uint64_t y) const {
  // One multiply mixes every bit into the top ones, which pick the slot.
  return static_cast<std::size_t>(((x ^ std::rotl(y, 32)) * 0x9E3779B97F4A7C15ULL) >> _shift);
}

template <typename Value>
Value* PositionTable<Value>::find(const Point& p) {
  if (_slots.empty()) return nullptr;
  const std::uint64_t x = std::bit_cast<std::uint64_t>(p.x);
  const std::uint64_t y = std::bit_cast<std::uint64_t>(p.y);
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = slotOf(x, y);; i = (i + 1) & mask) {
    Slot& slot = _slots[i];
    if (!used(slot)) return nullptr;
    if (slot.x == x && slot.y == y) return &_values[slot.value];
  }
}

template <typename Value>
template <typename Make>
Value& PositionTable<Value>::findOrInsert(const Point& p, Make&& make) {
  return findOr(p, [&] { _values.push_back(make()); });
}

template <typename Value>
Value& PositionTable<Value>::findOrAdd(const Point& p) {
  return findOr(p, [&] { _values.emplace_back(); });
}

template <typename Value>
template <typename Add>
Value& PositionTable<Value>::findOr(const Point& p, Add&& add) {
  // One walk finds the value or the free slot it would take, unless the table must grow first.
  const std::uint64_t x = std::bit_cast<std::uint64_t>(p.x);
  const std::uint64_t y = std::bit_cast<std::uint64_t>(p.y);
  std::size_t i = 0;
  if (!_slots.empty()) {
    const std::size_t mask = _slots.size() - 1;
    for (i = slotOf(x, y); used(_slots[i]); i = (i + 1) & mask) {
      const Slot& slot = _slots[i];
      if (slot.x == x && slot.y == y) return _values[slot.value];
    }
  }
  if ((_values.size() + 1) * 2 > _slots.size()) {
    grow();
    const std::size_t mask = _slots.size() - 1;
    for (i = slotOf(x, y); used(_slots[i]);) i = (i + 1) & mask;
  }
  add();
  Slot& slot = _slots[i];
  slot.x = x;
  slot.y = y;
  slot.value = static_cast<std::uint32_t>(_values.size() - 1);
  slot.stamp = _stamp;
  return _values.back();
}

template <typename Value>
void PositionTable<Value>::clear() {
  if (_values.empty()) return;
  _values.clear();
  if (++_stamp != 0) return;
  for (Slot& slot : _slots) slot.stamp = 0;
  _stamp = 1;
}

template <typename Value>
void PositionTable<Value>::grow() {
  // Fresh slots hold stamp 0, which is never current.
  std::vector<Slot> old(_slots.empty() ? 64 : _slots.size() * 2);
  old.swap(_slots);
  _shift = 64 - std::countr_zero(_slots.size());
  const std::size_t mask = _slots.size() - 1;
  for (Slot& slot : old) {
    if (!used(slot)) continue;
    std::size_t i = slotOf(slot.x, slot.y);
    while (used(_slots[i])) i = (i + 1) & mask;
    _slots[i] = slot;
  }
}

}  // namespace quorvane
