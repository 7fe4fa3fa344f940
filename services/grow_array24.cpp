#include "services/grow_array24.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

GrowArray24::~GrowArray24() { delete[] data_; }

bool GrowArray24::Resize(int32_t n, bool exact) {
  if (n < 0) return false;
  int64_t cap = capacity_;
  if (exact) {
    cap = n;
  } else if (capacity_ < n) {
    // A start of 0 would never grow: it counts as 1.
    cap = std::max<int32_t>(start_, 1);
    while (cap < n) cap *= 2;
    if (cap > std::numeric_limits<int32_t>::max()) return false;
  }
  if (cap != capacity_) {
    TPt3d* fresh = nullptr;
    if (cap > 0) {
      fresh = new (std::nothrow) TPt3d[size_t(cap)];
      if (!fresh) return false;
      std::copy(data_, data_ + std::min(n, count_), fresh);
    }
    delete[] data_;
    data_ = fresh;
    capacity_ = int32_t(cap);
  }
  count_ = n;
  return true;
}

void GrowArray24::Reverse() {
  for (int32_t i = 0; i < count_ / 2; ++i) std::swap(data_[i], data_[count_ - 1 - i]);
}

namespace {
// Within tol, with room for the rounding of the two values themselves: 1.00005 is stored a hair
// above its decimal value, and it still lies 5e-5 from 1.
bool EqualWithin(double a, double b, double tol) {
  const double slack = 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= tol + slack;
}
}  // namespace

bool EqualWithin1e7(double a, double b) { return EqualWithin(a, b, 1e-7); }
bool EqualWithin5e5(double a, double b) { return EqualWithin(a, b, 5e-5); }
