/*
 * Keeps feature ranges as raw records in a relocatable memory handle. AddRange has GrowHandleArray
 * make room before it writes, and the count kept beside the handle tells both where the next
 * record goes.
 */
#include "toolpaths/solidsupport/curve_ranges.h"

#include <cstring>
#include <utility>

#include "platform/memory.h"

bool GrowHandleArray(Handle* h, int32_t count, int32_t recordSize) {
  if (count < 0 || recordSize <= 0) return false;
  if (!*h) {
    Handle fresh = NewHandle(Size(kHandleArrayStep) * recordSize);
    if (!fresh) return false;
    *h = fresh;
    return true;
  }
  // Between multiples of 16 there is still room: counts 17 to 31 fit the 32 records made at count
  // 16.
  if (count % kHandleArrayStep != 0) return true;
  const Size want = Size(count + kHandleArrayStep) * recordSize;
  if (GetHandleSize(*h) >= want) return true;
  SetHandleSize(*h, want);
  return GetHandleSize(*h) >= want;
}

DriveCurve::DriveCurve(const DriveCurve& o) : path(o.path), featureCount(o.featureCount), rangeCount(o.rangeCount) {
  if (o.ranges) {
    ranges = o.ranges;
    // HandToHand swaps the borrowed handle for a duplicate; on failure it is dropped, or the
    // destructor would dispose of the other curve's ranges.
    if (HandToHand(&ranges) != noErr) {
      ranges = nullptr;
      rangeCount = 0;
    }
  }
}

DriveCurve& DriveCurve::operator=(const DriveCurve& o) {
  if (this != &o) {
    DriveCurve copy(o);
    std::swap(path, copy.path);
    std::swap(featureCount, copy.featureCount);
    std::swap(rangeCount, copy.rangeCount);
    std::swap(ranges, copy.ranges);
  }
  return *this;
}

DriveCurve::~DriveCurve() {
  if (ranges) DisposeHandle(ranges);
}

bool DriveCurve::AddRange(const CurveRange& r) {
  if (!GrowHandleArray(&ranges, rangeCount, int32_t(sizeof(CurveRange)))) return false;
  std::memcpy(*ranges + size_t(rangeCount) * sizeof(CurveRange), &r, sizeof r);
  ++rangeCount;
  return true;
}

CurveRange DriveCurve::Range(int32_t i) const {
  CurveRange r;
  std::memcpy(&r, *ranges + size_t(i) * sizeof(CurveRange), sizeof r);
  return r;
}
