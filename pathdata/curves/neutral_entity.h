#pragma once
// The roots of the neutral geometry objects that solids hand out and take back: every object
// is a CUiEntity, deleted through its virtual destructor by whoever owns it. The curves answer
// their kind (1 line, 2 circle or ellipse, 3 B-spline). The B-spline curve (CUiBCurve) lives
// with the curve code here; the rest of the family with the body interface
// (solids/bi/neutral.h).
#include <cstdint>
#include <memory>

class CUiEntity {
 public:
  CUiEntity() = default;
  CUiEntity(const CUiEntity&) = default;
  CUiEntity& operator=(const CUiEntity&) = default;
  virtual ~CUiEntity() = default;
};

enum EUiCurve : int32_t { kUiLine = 1, kUiEllipse = 2, kUiBCurve = 3 };

class CUiCurve : public CUiEntity {
 public:
  virtual int32_t curve_type() const = 0;
  // A copy of the curve, owned by the caller.
  virtual std::unique_ptr<CUiCurve> copy_geom() const = 0;
};
