#pragma once
// Z-level steppers: the descending levels between a top (never produced itself) and a bottom for
// the part Z getter, one at a time, each with its flat flag (a flat face's level, the end of a
// stepping segment, or the bottom), which picks how the level is retried when its slice fails.
//
// Incremental mode cuts the range into segments that end at the flat levels (with stop at flats)
// or takes it whole, and steps each segment when it is reached; merged-list mode (only while there
// are flat levels) computes every level of the range at once and merges the flat levels in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolpaths/solidsupport/point_lists.h"

struct CTessInfo;

class CZStepper {
 public:
  // flats: the owner's flat-face levels, descending; not owned, shared by clones, and it must
  // neither change nor die while a stepper reads it.
  CZStepper(double top, double bottom, double maxStep, double doneMargin, const std::vector<double>* flats,
            bool stopAtFlats, bool mergedList);
  virtual ~CZStepper() = default;

  // Back to the first level below the top.
  virtual void Reset() = 0;
  // The next level; not to be called once IsDone holds.
  virtual void Next() = 0;
  // Every field copied, the levels deep-copied; the flat list stays shared.
  virtual std::shared_ptr<CZStepper> Clone() const = 0;

  double CurrentZ() const { return current_; }
  bool IsFlatLevel() const { return flatLevel_ != 0; }
  bool IsDone() const { return current_ <= bottom_ + doneMargin_; }
  const ZLevelList& Levels() const { return levels_; }

 protected:
  CZStepper(const CZStepper&) = default;
  // The end of the next incremental segment.
  double NextFlatTarget();
  // The flat levels merged into levels: a coinciding level takes the flat Z (flat byte 0, second
  // byte 1), the others are inserted between levels as {z, 1, 1}.
  void MergeFlatLevels(ZLevelList& levels) const;
  // The flag of a level that ends no segment: 1 when a flat level lies within the part tolerance.
  uint8_t FlagNearFlat() const;
  bool UsesMergedList() const { return mergedList_ && flats_ && !flats_->empty(); }
  void ResetCommon();

  double current_ = 0;
  double top_;
  double bottom_;
  double doneMargin_;
  const std::vector<double>* flats_;
  size_t flatCursor_ = 0;
  uint8_t cursorStarted_ = 0;
  uint8_t stopAtFlats_;
  uint8_t mergedList_;
  uint8_t flatLevel_ = 0;
  double maxStep_;
  ZLevelList levels_;
};

// Even steps no larger than the maximum depth step.
class CConstZStepper final : public CZStepper {
 public:
  CConstZStepper(double top, double bottom, double maxStep, double doneMargin, const std::vector<double>* flats,
                 bool stopAtFlats, bool mergedList);
  void Reset() override;
  void Next() override;
  std::shared_ptr<CZStepper> Clone() const override;

 private:
  CConstZStepper(const CConstZStepper&) = default;
  double step_ = 0;
  int32_t index_ = 0;
  int32_t count_ = 0;
};

// Levels spaced from the slopes of the tessellated faces (even ones until the kernel's
// tessellations reach the slope spacing: see docs/pending.md).
class CVarZStepper final : public CZStepper {
 public:
  CVarZStepper(double top, double bottom, double maxStep, double doneMargin, const std::vector<double>* flats,
               bool stopAtFlats, bool mergedList, std::shared_ptr<CTessInfo> tess, double cornerRadius);
  void Reset() override;
  void Next() override;
  std::shared_ptr<CZStepper> Clone() const override;

 private:
  CVarZStepper(const CVarZStepper&) = default;
  int32_t index_ = -1;
  std::shared_ptr<CTessInfo> tess_;
  double cornerRadius_;
};

// Where the variable stepper takes its levels from: the built-in spacing unless another source is
// installed (null restores it). Returns the source it replaces.
using AdaptiveLevelSource = void (*)(double from, double to, double step, const std::shared_ptr<CTessInfo>& tess,
                                     double cornerRadius, ZLevelList& list);
AdaptiveLevelSource SetAdaptiveLevelSource(AdaptiveLevelSource source);
