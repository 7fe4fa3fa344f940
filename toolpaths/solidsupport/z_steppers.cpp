/*
 * Produces descending Z levels on demand, in even steps or at spacings supplied by an adaptive
 * source. Each Next either serves a level from the batch in hand or, when that is used up,
 * computes another: the whole range with flat levels merged in, or one segment from the current Z
 * to the target NextFlatTarget returns. Constructors and Reset both run Next, so a stepper already
 * stands on its first level when a caller sees it. Both kinds share the current Z, the flat cursor
 * and the level list kept in the base class.
 */
#include "toolpaths/solidsupport/z_steppers.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "geometry/tarray.h"
#include "document/op_pass_queries.h"
#include "toolpaths/solidsupport/depth_levels.h"

namespace {

// One slot for the whole process: steppers that already exist also pick up a newly installed
// source the next time they compute levels.
AdaptiveLevelSource& Source() {
  static AdaptiveLevelSource s = nullptr;
  return s;
}

void AdaptiveLevels(double from, double to, double step, const std::shared_ptr<CTessInfo>& tess, double radius,
                    ZLevelList& list) {
  if (AdaptiveLevelSource s = Source()) s(from, to, step, tess, radius, list);
  // Spaced by the slopes of the kernel's facets; without them even levels within the maximum
  // step, which never leave a gap the step forbids.
  else AddAdaptiveLevels(from, to, step, tess.get(), radius, list);
}

void Append(ZLevelList& list, const ZLevel& l) { TArrayAppend(list, 1, &l); }

// The first position at or after from whose value is at or below z (the list descends).
size_t FirstAtOrBelow(const std::vector<double>& f, size_t from, double z) {
  return size_t(std::partition_point(f.begin() + std::ptrdiff_t(from), f.end(), [z](double v) { return v > z; }) -
                f.begin());
}

}  // namespace

AdaptiveLevelSource SetAdaptiveLevelSource(AdaptiveLevelSource source) { return std::exchange(Source(), source); }

CZStepper::CZStepper(double top, double bottom, double maxStep, double doneMargin, const std::vector<double>* flats,
                     bool stopAtFlats, bool mergedList)
    : current_(top),
      top_(top),
      bottom_(bottom),
      doneMargin_(doneMargin),
      flats_(flats),
      stopAtFlats_(stopAtFlats ? 1 : 0),
      mergedList_(mergedList ? 1 : 0),
      maxStep_(maxStep) {}

void CZStepper::ResetCommon() {
  TArrayResize(levels_, 0, false);
  cursorStarted_ = 0;
  current_ = top_;
  // The position is a placeholder; with cursorStarted_ cleared, the next target is searched for
  // from the current Z.
  flatCursor_ = flats_ ? flats_->size() : 0;
}

double CZStepper::NextFlatTarget() {
  if (!stopAtFlats_ || !flats_) return bottom_;
  const std::vector<double>& f = *flats_;
  // Only the first segment searches. Later calls move on by one entry, which relies on the
  // previous segment having ended at the flat under the cursor, so call this once per segment.
  if (!cursorStarted_) {
    // Strictly below the current Z less the tolerance: a flat level at the top is no segment.
    const double limit = current_ - UnitTolerance();
    flatCursor_ = size_t(std::partition_point(f.begin(), f.end(), [limit](double v) { return v >= limit; }) -
                         f.begin());
    cursorStarted_ = 1;
  } else {
    if (flatCursor_ >= f.size()) return bottom_;
    ++flatCursor_;
  }
  if (flatCursor_ >= f.size()) return bottom_;
  // A flat level below the range must not pull the segment past the bottom.
  return std::max(bottom_, f[flatCursor_]);
}

uint8_t CZStepper::FlagNearFlat() const {
  if (stopAtFlats_ || !flats_) return 0;
  const double tol = UnitTolerance();
  // One candidate is enough: the list descends, so if the highest flat not above the tolerance
  // band misses the current Z, the rest lie lower still.
  const size_t q = FirstAtOrBelow(*flats_, 0, current_ + tol);
  return q < flats_->size() && std::fabs((*flats_)[q] - current_) <= tol ? 1 : 0;
}

void CZStepper::MergeFlatLevels(ZLevelList& levels) const {
  if (!flats_) return;
  const std::vector<double>& f = *flats_;
  const double tol = UnitTolerance();
  // Flats at the top or above it are skipped, since the top itself is never a level.
  size_t k = FirstAtOrBelow(f, 0, top_ - tol);
  ZLevelList merged;
  for (int32_t i = 0; i < levels.count; ++i) {
    const ZLevel& l = levels[i];
    const size_t q = FirstAtOrBelow(f, k, l.z + tol);
    // With levels 8, 6, 4 and flats 7, 4, this inserts 7 ahead of 6, and 4 then takes the
    // coinciding branch, giving 8, 7, 6, 4. Flats below the last level are dropped.
    for (; k < q; ++k) Append(merged, ZLevel{f[k], 1, 1});
    if (q < f.size() && std::fabs(f[q] - l.z) <= tol) {
      Append(merged, ZLevel{f[q], 0, 1});
      k = q + 1;
    } else {
      Append(merged, l);
    }
  }
  if (merged.count > 0) levels = merged;
}

CConstZStepper::CConstZStepper(double top, double bottom, double maxStep, double doneMargin,
                               const std::vector<double>* flats, bool stopAtFlats, bool mergedList)
    : CZStepper(top, bottom, maxStep, doneMargin, flats, stopAtFlats, mergedList) {
  Reset();
}

void CConstZStepper::Reset() {
  ResetCommon();
  index_ = 0;
  count_ = 0;
  Next();
}

void CConstZStepper::Next() {
  ++index_;
  if (UsesMergedList()) {
    if (index_ > count_) {
      const int n = NumDepthCuts(top_ - bottom_, maxStep_);
      count_ = n;
      step_ = (top_ - bottom_) / n;
      for (int i = 1; i < n; ++i) {
        current_ -= step_;
        Append(levels_, ZLevel{current_, 0, 0});
      }
      // The bottom is stored exactly rather than reached by repeated subtraction, which would
      // carry rounding error.
      Append(levels_, ZLevel{bottom_, 0, 0});
      MergeFlatLevels(levels_);
      count_ = levels_.count;
      // Must follow the merge, which writes flat byte 0 when a flat level coincides with the
      // bottom.
      levels_.last().flat = 1;
      index_ = 0;
    }
    current_ = levels_[index_].z;
    flatLevel_ = levels_[index_].flat;
    return;
  }
  if (index_ > count_) {
    const double target = NextFlatTarget();
    const int n = NumDepthCuts(current_ - target, maxStep_);
    index_ = 1;
    count_ = n;
    // Each segment gets its own step: from 10 to a flat at 6 in two cuts it is 2, giving 8 and 6;
    // from there to 0 in two cuts it is 3.
    step_ = (current_ - target) / n;
  }
  current_ -= step_;
  flatLevel_ = index_ == count_ ? 1 : FlagNearFlat();
}

std::shared_ptr<CZStepper> CConstZStepper::Clone() const {
  // The copy constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<CConstZStepper>(new CConstZStepper(*this));
}

CVarZStepper::CVarZStepper(double top, double bottom, double maxStep, double doneMargin,
                           const std::vector<double>* flats, bool stopAtFlats, bool mergedList,
                           std::shared_ptr<CTessInfo> tess, double cornerRadius)
    : CZStepper(top, bottom, maxStep, doneMargin, flats, stopAtFlats, mergedList),
      tess_(std::move(tess)),
      cornerRadius_(cornerRadius) {
  Reset();
}

void CVarZStepper::Reset() {
  ResetCommon();
  // Next increments first, so it lands on index 0 of the list ResetCommon emptied and computes
  // fresh levels.
  index_ = -1;
  Next();
}

void CVarZStepper::Next() {
  ++index_;
  if (UsesMergedList()) {
    if (index_ >= levels_.count) {
      AdaptiveLevels(top_, bottom_, maxStep_, tess_, cornerRadius_, levels_);
      MergeFlatLevels(levels_);
      index_ = 0;
    }
    current_ = levels_[index_].z;
    flatLevel_ = levels_[index_].flat;
    return;
  }
  if (index_ >= levels_.count) {
    // In this mode the list holds just the current segment, so the index and the end-of-segment
    // test below count from its start.
    TArrayResize(levels_, 0, false);
    const double target = NextFlatTarget();
    AdaptiveLevels(current_, target, maxStep_, tess_, cornerRadius_, levels_);
    index_ = 0;
  }
  current_ = levels_[index_].z;
  flatLevel_ = index_ == levels_.count - 1 ? 1 : FlagNearFlat();
}

std::shared_ptr<CZStepper> CVarZStepper::Clone() const {
  return std::shared_ptr<CVarZStepper>(new CVarZStepper(*this));
}
