#pragma once
// Small building blocks of the pocket engine: the growable record arrays that hold its visit
// frames, walk records and walk frames, a vector turn, a point comparison and the progress scope.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/vecmat.h"

class CUtProgress;
class CUtString;

// {block, count, capacity, growth quantum}. Elements are fixed-size records with a default value
// (their default construction) and an element copy (their assignment).
template <class T>
struct RecordArray {
  std::unique_ptr<T[]> block;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t quantum = 16;

  T& operator[](int32_t i) { return block[size_t(i)]; }
};

// Inserts n elements at pos (clamped to the array), defaulted and then assigned from source when
// given. Growing starts at the quantum and doubles until the need is met; a capacity that already
// meets the need is kept.
template <class T>
void InsertRecords(RecordArray<T>& a, int32_t pos, int32_t n, const T* source = nullptr) {
  if (n <= 0) return;
  pos = std::clamp(pos, int32_t(0), a.count);
  const int32_t needed = a.count + n;
  if (needed > a.capacity) {
    int32_t cap = std::max(a.quantum, int32_t(1));
    while (cap < needed) cap *= 2;
    std::unique_ptr<T[]> grown(new T[size_t(cap)]);
    for (int32_t i = 0; i < a.count; ++i) grown[size_t(i)] = std::move(a.block[size_t(i)]);
    a.block = std::move(grown);
    a.capacity = cap;
  }
  for (int32_t i = a.count - 1; i >= pos; --i) a.block[size_t(i + n)] = std::move(a.block[size_t(i)]);
  for (int32_t i = pos; i < pos + n; ++i) a.block[size_t(i)] = T();
  if (source)
    for (int32_t k = 0; k < n; ++k) a.block[size_t(pos + k)] = source[k];
  a.count = needed;
}

// The element at count - 1; the array must not be empty.
template <class T>
T& LastRecord(RecordArray<T>& a) {
  return a.block[size_t(a.count - 1)];
}

// p and q agree within 0.0002 x xAccuracy in X and in Y.
bool SamePointXY(const TPt3d& p, const TPt3d& q);
// Negated first when negate is 1; then (x, y, z) becomes (-y, x, z).
TPt3d TurnVector(const TPt3d& v, int32_t negate);

// Pushes levels on a progress object and pops as many as it pushed when it ends.
class ProgressLevelScope {
 public:
  explicit ProgressLevelScope(CUtProgress* progress) : progress_(progress) {}
  ~ProgressLevelScope();
  ProgressLevelScope(const ProgressLevelScope&) = delete;
  ProgressLevelScope& operator=(const ProgressLevelScope&) = delete;
  void Push(double fraction);
  int32_t pushed() const { return pushed_; }

 private:
  CUtProgress* progress_;
  int32_t pushed_ = 0;
};

// One progress level of a given weight, pushed when made (after the title is set, when one is
// given) and popped when it ends, also on an exception.
class ProgressLevel {
 public:
  ProgressLevel(CUtProgress* progress, double weight, const CUtString* title = nullptr);
  ~ProgressLevel();
  ProgressLevel(const ProgressLevel&) = delete;
  ProgressLevel& operator=(const ProgressLevel&) = delete;
  int32_t count() const { return count_; }

 private:
  CUtProgress* progress_;
  int32_t count_ = 0;
};
