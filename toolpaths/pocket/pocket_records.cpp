/*
 * Compares points, turns vectors and keeps progress pushes and pops balanced; with a null progress
 * object both scopes do nothing.
 */
#include "toolpaths/pocket/pocket_records.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "platform/util.h"

bool SamePointXY(const TPt3d& p, const TPt3d& q) {
  const double tol = 0.0002 * xAccuracy;
  return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

TPt3d TurnVector(const TPt3d& v, int32_t negate) {
  TPt3d w = negate == 1 ? TPt3d{-v.x, -v.y, -v.z} : v;
  // A quarter turn to the left in XY: (1, 0, 5) becomes (0, 1, 5), or (0, -1, -5) when negate is
  // 1.
  return {-w.y, w.x, w.z};
}

ProgressLevelScope::~ProgressLevelScope() {
  if (!progress_) return;
  for (; pushed_ > 0; --pushed_) progress_->pop();
}

void ProgressLevelScope::Push(double fraction) {
  if (!progress_) return;
  progress_->push(fraction, 1);
  ++pushed_;
}

ProgressLevel::ProgressLevel(CUtProgress* progress, double weight, const CUtString* title)
    : progress_(progress) {
  if (!progress_) return;
  if (title) progress_->title(*title);
  progress_->push(weight, 1);
  ++count_;
}

ProgressLevel::~ProgressLevel() {
  if (!progress_) return;
  for (; count_ > 0; --count_) progress_->pop();
}
