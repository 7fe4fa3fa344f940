/*
 * Hands out Z levels one by one and moves a level when its slice fails. A getter owns the list of
 * strategies and the index of the current one; a strategy asks its owner for the limits set by the
 * neighbours, so it can be built or retried only while the index stands on its level. The first
 * part's getter builds its list from a stepper as the levels are asked for, and replays it once
 * the stepper is done. The other parts start from the nominal Z values of that list.
 */
#include "toolpaths/solidsupport/z_getters.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/op_queries.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/z_steppers.h"

CZStrategy::CZStrategy(CZGetter* owner, double nominal, double current, int32_t maxAttempts, int32_t inserted)
    : owner_(owner),
      inserted_(inserted),
      maxAttempts_(maxAttempts),
      nominal_(nominal),
      current_(current),
      nudge_(owner->NudgeStep()) {}

CDownStrategy::CDownStrategy(CZGetter* owner, double z, int32_t maxAttempts, int32_t inserted)
    : CZStrategy(owner, z, z, maxAttempts, inserted) {}

bool CDownStrategy::Retry() {
  if (++attempt_ > maxAttempts_) return false;
  current_ -= nudge_;
  if (attempt_ == 2) nudge_ *= 2;  // offsets from the nominal Z: 1, 3, 5, 7, 9 steps
  const double lower = owner_->LowerLimit();
  if (lower >= current_) {
    current_ = lower;
    // At the limit there is no room left, so the attempts are used up: this Z is still tried, and
    // the next Retry answers false.
    attempt_ = maxAttempts_;
  }
  return true;
}

// The start already counts as the first attempt, so 4 attempts try 1, 2, 3 and 4 steps above the
// nominal Z unless the upper limit comes first.
CFlatStrategy::CFlatStrategy(CZGetter* owner, double z, int32_t maxAttempts, int32_t inserted)
    : CZStrategy(owner, z, std::min(z + owner->NudgeStep(), owner->UpperLimit()), maxAttempts, inserted) {}

bool CFlatStrategy::Retry() {
  if (++attempt_ > maxAttempts_) return false;
  current_ += nudge_;
  const double upper = owner_->UpperLimit();
  if (upper <= current_) {
    current_ = upper;
    attempt_ = maxAttempts_;
  }
  return true;
}

int32_t CZGetter::First(double& z) {
  index_ = -1;
  return Next(z);
}

// Past the end the index stays outside the list, so a Retry after the answer 1 gives 2.
int32_t CZGetter::Next(double& z) {
  ++index_;
  if (index_ >= int32_t(levels_.size())) return 1;
  z = levels_[size_t(index_)]->CurrentZ();
  return 0;
}

int32_t CZGetter::Retry(double& z) {
  if (index_ < 0 || index_ >= int32_t(levels_.size())) return 2;
  CZStrategy& s = *levels_[size_t(index_)];
  if (!s.Retry()) return 2;
  z = s.CurrentZ();
  return 0;
}

double CZGetter::UpperLimit() const {
  if (index_ < 1) return kZLevelNoNeighbour;
  return levels_[size_t(index_ - 1)]->CurrentZ() - UnitTolerance();
}

double CZGetter::LowerLimit() const {
  if (index_ >= int32_t(levels_.size()) - 1) return -kZLevelNoNeighbour;
  return levels_[size_t(index_ + 1)]->CurrentZ() + UnitTolerance();
}

CNonPartZGetter::CNonPartZGetter(const std::vector<double>& zs, double nudge) : CZGetter(nudge) {
  levels_.reserve(zs.size());
  for (double z : zs) levels_.push_back(std::make_shared<CDownStrategy>(this, z, 6, 0));
}

// Takes the levels the first getter holds at this moment, so that getter must have run to its end.
// Nominal values are used because the first part's nudges answered failures of its own slices.
CSubseqPartZGetter::CSubseqPartZGetter(const CZGetter& first) : CZGetter(first.NudgeStep()) {
  // A flat strategy's start asks the upper limit, which reads the level before the one being
  // built: the index follows the construction.
  const auto& src = first.Levels();
  levels_.reserve(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    index_ = int32_t(i);
    const double z = src[i]->NominalZ();
    if (src[i]->IsFlat())
      levels_.push_back(std::make_shared<CFlatStrategy>(this, z, 4, 0));
    else
      levels_.push_back(std::make_shared<CDownStrategy>(this, z, 6, 0));
  }
  index_ = -1;
}

namespace {

constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kMaxDepthStep{3185};

}  // namespace

C1stPartZGetter::C1stPartZGetter(int16_t process, std::shared_ptr<CTessInfo> tess, double cornerRadius,
                                 const std::vector<double>& flatLevels, bool stopAtFlats, bool mergedList)
    : C1stPartZGetter(ProcessOpInfo(process), std::move(tess), cornerRadius, flatLevels, stopAtFlats, mergedList) {}

C1stPartZGetter::C1stPartZGetter(const trOpInfo& info, std::shared_ptr<CTessInfo> tess, double cornerRadius,
                                 const std::vector<double>& flatLevels, bool stopAtFlats, bool mergedList)
    : CZGetter(GetOpInfoTolerance(info)), flatLevels_(flatLevels) {
  const double cutTol = nudge_;
  // Must come before the steppers are made: they are given the address of flatLevels_, and top and
  // bottom are shifted by the same allowance as the flat levels.
  const double a = PrepareFlatLevels(info, cutTol);
  const double top = info.get(kTopZ) - GetProcZStock(info) + a;
  const double bottom = info.get(kFloorZ) + a;
  const double step = info.get(kMaxDepthStep);
  if (CanUseAdaptiveLevels(info, tess.get()))
    stepper_ = std::make_shared<CVarZStepper>(top, bottom, step, cutTol, &flatLevels_, stopAtFlats, mergedList,
                                              std::move(tess), cornerRadius);
  else
    stepper_ = std::make_shared<CConstZStepper>(top, bottom, step, cutTol, &flatLevels_, stopAtFlats, mergedList);
}

C1stPartZGetter::~C1stPartZGetter() = default;

double C1stPartZGetter::PrepareFlatLevels(const trOpInfo& info, double cutTol) {
  DropCloseLevels(flatLevels_, std::min(cutTol, 2 * UnitTolerance()));
  const double a = LevelAllowance(info);
  if (std::fabs(a) > 0.0002 * UnitTolerance())
    for (double& z : flatLevels_) z += a;
  return a;
}

int32_t C1stPartZGetter::Next(double& z) {
  if (!generating_) return CZGetter::Next(z);
  ++index_;
  if (index_ > 0) {
    // The first level is the stepper's starting position, so it moves only from the second on.
    // When it is done the list is complete, and later calls go through the base class.
    if (stepper_->IsDone()) {
      generating_ = 0;
      return 1;
    }
    stepper_->Next();
  }
  // The new level's index is index_: a flat strategy's start reads the level before it.
  const double at = stepper_->CurrentZ();
  std::shared_ptr<CZStrategy> s;
  if (stepper_->IsFlatLevel()) s = std::make_shared<CFlatStrategy>(this, at, 4, 0);
  else s = std::make_shared<CDownStrategy>(this, at, 4, 0);
  levels_.push_back(s);
  z = s->CurrentZ();
  return 0;
}

int32_t C1stPartZGetter::Retry(double& z) {
  if (index_ < 0 || index_ >= int32_t(levels_.size())) return 2;
  CZStrategy& s = *levels_[size_t(index_)];
  if (s.Retry()) {
    z = s.CurrentZ();
    return 0;
  }
  // A level out of attempts may be replaced by two, but only in a complete list, between two
  // neighbours, and if it is neither flat nor itself the result of such a split; that last
  // condition keeps splitting from going on without end.
  if (s.IsInserted() || generating_ || s.IsFlat() || index_ < 1 || index_ == int32_t(levels_.size()) - 1) return 2;
  const CZStrategy& before = *levels_[size_t(index_ - 1)];
  const CZStrategy& after = *levels_[size_t(index_ + 1)];
  const double c = std::min(before.CurrentZ(), before.NominalZ());
  const double h = std::max(after.CurrentZ(), after.NominalZ());
  // The new levels stand at a third of the gap from each neighbour: between 10 and 7, t is 1 and
  // they lie at 9 and 8. In a gap of 0.015 with a part tolerance of 0.01 they would change places,
  // so the answer is 2.
  const double t = std::max((c - h) / 3, UnitTolerance());
  if (!(c - t > t + h)) return 2;
  // The failing level's state is dropped with its strategy: nothing may read it afterwards.
  levels_[size_t(index_)] = std::make_shared<CDownStrategy>(this, c - t, 6, 1);
  // The index stays on the upper of the two, so the following Next delivers the lower one.
  levels_.insert(levels_.begin() + index_ + 1, std::make_shared<CDownStrategy>(this, t + h, 6, 1));
  z = c - t;
  return 0;
}

// While levels are still being generated the next one is not in the list yet, so its Z is read
// from the stepper.
double C1stPartZGetter::LowerLimit() const {
  if (index_ + 1 < int32_t(levels_.size())) return levels_[size_t(index_ + 1)]->CurrentZ() + UnitTolerance();
  if (!generating_) return -kZLevelNoNeighbour;
  // One level ahead on a clone: the getter's own stepper stays where it is.
  const std::shared_ptr<CZStepper> ahead = stepper_->Clone();
  if (ahead->IsDone()) return -kZLevelNoNeighbour;
  ahead->Next();
  return ahead->CurrentZ() + UnitTolerance();
}
