#pragma once
// A growable array of three-double points (24 bytes each) and the two tolerance comparisons that
// the tool library and the surface passes hand around as functions.
#include <cstdint>

#include "platform/vecmat.h"

class GrowArray24 {
 public:
  // startCapacity is the capacity the growth doubles from; 0 or less counts as 1.
  explicit GrowArray24(int32_t startCapacity = 8) : start_(startCapacity) {}
  ~GrowArray24();
  GrowArray24(const GrowArray24&) = delete;
  GrowArray24& operator=(const GrowArray24&) = delete;

  // The count becomes n. The capacity becomes n with `exact`, else stays when it holds n, else is
  // the start capacity doubled until it holds n. False (the array as it was) for a negative n, a
  // capacity that would not fit the 32-bit count, or memory that cannot be had.
  bool Resize(int32_t n, bool exact);
  // The elements in reverse order, in place.
  void Reverse();

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  TPt3d* data() { return data_; }
  const TPt3d* data() const { return data_; }
  TPt3d& operator[](int32_t i) { return data_[i]; }

 private:
  TPt3d* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t start_ = 8;
};

bool EqualWithin1e7(double a, double b);
bool EqualWithin5e5(double a, double b);
