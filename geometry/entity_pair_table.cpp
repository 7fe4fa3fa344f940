/*
 * Collects value and reference pairs in one vector and searches them by bisection. Adding ignores
 * order, so sort must run after the last add and before find or lookup.
 */
#include "geometry/entity_pair_table.h"

#include <algorithm>

void EntityPairTable::add(uint64_t value, const GeoRef& key) {
  const int32_t need = count() + 1;
  // With a step of 16, the 17th entry raises the capacity from 16 to 32.
  if (need > capacity_) {
    // The capacity doubles from the grow step until it holds the new entry.
    int32_t cap = capacity_ > 0 ? capacity_ : step_;
    while (cap < need) cap *= 2;
    entries_.reserve(size_t(cap));
    capacity_ = cap;
  }
  entries_.push_back({value, key});
}

bool EntityPairTable::is_sorted() const {
  return std::is_sorted(entries_.begin(), entries_.end(),
                        [](const EntityPair& a, const EntityPair& b) { return KeyLess(a.key, b.key); });
}

void EntityPairTable::sort() {
  if (is_sorted()) return;
  auto less = [](const EntityPair& a, const EntityPair& b) { return KeyLess(a.key, b.key); };
  // Heap sort is not stable: entries with equal keys may change their relative order.
  std::make_heap(entries_.begin(), entries_.end(), less);
  std::sort_heap(entries_.begin(), entries_.end(), less);
}

bool EntityPairTable::find(const GeoRef& key, int32_t* pos) const {
  int32_t lo = 0, hi = count();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    // Entries before lo are less than the key and those from hi on are not, so duplicates resolve
    // to the first one.
    if (KeyLess(entries_[size_t(mid)].key, key)) lo = mid + 1;
    else hi = mid;
  }
  if (pos) *pos = lo;
  return lo < count() && !KeyLess(key, entries_[size_t(lo)].key);
}

bool EntityPairTable::lookup(const GeoRef& key, uint64_t* value) const {
  int32_t pos;
  if (!find(key, &pos)) return false;
  if (value) *value = entries_[size_t(pos)].value;
  return true;
}
