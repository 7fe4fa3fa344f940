#pragma once
// Record arrays held in handles, grown sixteen records at a time (the holder keeps the count),
// and the drive curves of the surface runs with their handles of feature ranges.
#include <cstdint>

#include "pathdata/store/stored_path.h"
#include "platform/types.h"

inline constexpr int32_t kHandleArrayStep = 16;

// Makes room in *h for record count + 1 of recordSize bytes: a new handle of 16 records when
// count is 0 and there is none, 16 more records whenever count is a multiple of 16. False, with
// the handle and its records unchanged, when the memory cannot be had.
bool GrowHandleArray(Handle* h, int32_t count, int32_t recordSize);

// Feature range of a drive curve. On a closed curve last < first wraps: up to the last feature,
// then on from feature 0.
struct CurveRange {
  int32_t first = 0;
  int32_t last = 0;
};

// One selected drive curve. A zeroed record (no features, no ranges) stands for an unusable
// shape. A copy shares the path and owns a copy of the ranges.
struct DriveCurve {
  CPath path;
  int32_t featureCount = 0;
  int32_t rangeCount = 0;
  Handle ranges = nullptr;  // CurveRange records

  DriveCurve() = default;
  DriveCurve(const DriveCurve& other);
  DriveCurve& operator=(const DriveCurve& other);
  ~DriveCurve();

  // Appends a range; false (nothing changed) when the memory cannot be had.
  bool AddRange(const CurveRange& r);
  CurveRange Range(int32_t i) const;  // no bounds check
};
