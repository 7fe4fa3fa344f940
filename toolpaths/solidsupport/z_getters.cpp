#include "toolpaths/solidsupport/z_getters.h"

#include <algorithm>

#include "geometry/plane_geom.h"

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
    attempt_ = maxAttempts_;
  }
  return true;
}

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
