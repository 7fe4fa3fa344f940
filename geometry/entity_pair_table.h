#pragma once
// A table of (value, entity) pairs keyed by the entity, as geometry copying keeps them: new
// entities of a copy against the entities they came from. Entries are appended freely and put in
// key order (type, then slot) before the table is searched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/georef.h"

struct EntityPair {
  uint64_t value = 0;
  GeoRef key{-1, kGeoNone};
};

class EntityPairTable {
 public:
  explicit EntityPairTable(int32_t step = 16) : step_(step > 0 ? step : 16) {}

  void add(uint64_t value, const GeoRef& key);
  // Puts the entries in key order (a table already in order is left as it is).
  void sort();
  bool is_sorted() const;
  // Bisection over the ordered table: true with the entry's index in *pos, else false with the
  // position where the key would be inserted.
  bool find(const GeoRef& key, int32_t* pos) const;
  // The value of the key's entry; false when it is not there.
  bool lookup(const GeoRef& key, uint64_t* value) const;

  int32_t count() const { return int32_t(entries_.size()); }
  int32_t capacity() const { return capacity_; }
  const EntityPair& at(int32_t i) const { return entries_[size_t(i)]; }

  static bool KeyLess(const GeoRef& a, const GeoRef& b) {
    return a.type != b.type ? a.type < b.type : a.slot < b.slot;
  }

 private:
  std::vector<EntityPair> entries_;
  int32_t capacity_ = 0;
  int32_t step_;
};
