#pragma once
// The pass step of one pocket Z level: the level's boundary regions get their offset-trim
// methods, their offset levels are generated, the level is filled with passes (the level fill for
// a plain pocket, the advanced pass building otherwise) and the new pass records are finished,
// grouped and ordered. The caller's regions are only read: the step works on copies.
#include <cstdint>
#include <memory>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class CPath;
class CProcGeo;
class CUtProgress;
class PocketRegionSource;
class trPockShapes;
struct trOpInfo;

// r: the distance the offsets add to the wall allowances of part walls; s: the offset of
// material walls; v: the stock trimmer's value. f1 (the mixed shapes were split), f2 and f3 go
// to the generation unchanged, f1 also to the trim re-generation. False when the creation was
// stopped or the generation made fewer than two levels (nothing beyond the boundary): then no
// pass is made. With kept, the region set the new records' region indices name is handed out
// (shapes shared) when the records were made.
bool RunPocketPassStep(const trShapeList& regions, CPath& level_path, double r, double s, double v, int16_t process,
                       const trOpInfo& info, int32_t f1, const std::shared_ptr<CProcGeo>& geometry, int32_t f2,
                       int32_t f3, trPassList& list, trPockShapes* kept = nullptr);
// The same with the modeller's progress silenced (restored on every path), r 0, f1 0, no
// geometry and f2 1.
bool RunPocketPassStepSilent(CPath& level_path, const trShapeList& regions, double s, double v, trPassList& list,
                             int16_t process, const trOpInfo& info, int32_t f3);
// The regions come from source (only for an advanced pocket).
bool RunSlicePassStep(PocketRegionSource& source, int16_t process, const trOpInfo& info, int32_t f2,
                      trPockShapes& set, trPassList& list);
bool RunSlicePassStepSilent(PocketRegionSource& source, trPassList& list, int16_t process, const trOpInfo& info,
                            int32_t f2);
// Fills the level: the level fill from the first region of level 1 for a plain pocket, the
// advanced pass building otherwise. The record is copied for either.
void FillLevelPasses(trPockShapes& set, double r, double s, int16_t process, const trOpInfo& info, int32_t setting,
                     trPassList& list, bool h);

// The first index of the trailing run of records sharing the last record's batch number; 0 for
// fewer than two records.
int32_t LastBatchStart(const trPassList& list);
// Every region group that holds a piece; then, for an advanced pocket whose regions need
// re-classing, Offset regions of wall class 1 or 3 in those groups become plain walls above
// level 0, and level-1 regions that were all material go back to material and are marked done.
void ReclassPieceGroups(trPockShapes& set);

// Pops count progress levels when it ends.
class ProgressLevels {
 public:
  ProgressLevels(CUtProgress& progress, int32_t count) : progress_(progress), count_(count) {}
  ~ProgressLevels();
  ProgressLevels(const ProgressLevels&) = delete;
  ProgressLevels& operator=(const ProgressLevels&) = delete;
  void release() { count_ = 0; }

 private:
  CUtProgress& progress_;
  int32_t count_;
};
