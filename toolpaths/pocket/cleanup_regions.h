#pragma once
// Leftover loops of an offset pocket "With Cleanup": the areas the offset rings leave uncut, as
// closed loops whose features remember the pocket feature they came from, with a lookup from a
// pocket feature to the loops derived from it. The region walk enters each loop once.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"

class CLoopReader;
class CRandomReader;
class trPockShapes;
struct trOpInfo;

// Makes the corner arcs of an offset answer to both neighbouring source features: a corner arc
// (a CIRCLE with the corner byte set) gets the source id of the feature after the corner in its
// attribute pair at byte 104; every other feature is left as the offset wrote it.
class CBiDirCornerStamper : public CAttStamper {
 public:
  CBiDirCornerStamper() = default;
  void init(const CLoopReader& source) override;
  void operator()(CFeature& f, int32_t source, int32_t second) override;
  CBiDirCornerStamper* clone() const override { return new CBiDirCornerStamper(*this); }

 private:
  std::shared_ptr<CLoopReader> source_;
};

class CleanupRegionSet;

struct CleanupRef {
  int32_t id = 0;       // the pocket feature (source index) this entry answers to
  int32_t feature = 0;  // index of the feature in the region's path
  CPathRgn* region = nullptr;
  int32_t shape = 0;    // shape of region
};

class CleanupRegionSet {
 public:
  // A new set in out, built for the level (Build); a set that does not apply stays empty.
  static void Create(std::unique_ptr<CleanupRegionSet>& out, trPockShapes& shapes, int32_t tool,
                     const trOpInfo& info, double stock_distance);
  // True when the set holds at least one leftover loop.
  bool Build(trPockShapes& shapes, int32_t tool, const trOpInfo& info, double stock_distance);
  // The lookup table over the region's shapes, sorted by id; a corner arc stands under the ids of
  // the features on both sides of its corner.
  void BuildRefTable();
  // The first entry for id whose shape is not used yet; null when none.
  const CleanupRef* FirstRef(int32_t id) const;
  // The next entry of the same id whose shape is not used yet; null when none.
  const CleanupRef* NextRef(const CleanupRef* entry) const;
  void MarkShapeUsed(const CleanupRef* entry);
  double Distance() const { return distance; }
  // The entry's loop once round from the start of its feature.
  std::shared_ptr<CRandomReader> ShapeReaderFrom(const CleanupRef* entry);

  CPathRgn region;
  std::vector<CleanupRef> refs;
  double distance = 0;

 private:
  bool used(const CleanupRef& r) const;
};

// The cleanup distance of a tool of tip radius r0 (radius at height 0) and cutting radius for a
// stepover length: 0 when the rings leave no corner (stepover - r0 below the tolerance) or when
// half the stepover exceeds the cutting radius; else the larger of r0 and stepover / 2 + tol.
double CleanupDistanceFor(double r0, double cutting_radius, double stepover);
double CleanupDistance(int32_t tool, double stepover);
// Islands of level 0 with plain walls (class 2) cut by the Trim method.
int32_t CountTrimIslandsOfBoundary(trPockShapes& shapes);
// The leftover loops of every ring level into target; false when there are none.
bool LeftoverOfAllLevels(trPockShapes& shapes, double distance, double stock_distance, CPathRgn& target);
// The leftover of ring level L (L >= 1) into target (emptied first): each outer ring shrunk by
// distance, less its children of the next level and the islands of its group grown by distance
// (and the stock islands its trimmer hit); the island rings of level L + 1 likewise; then a
// single Trim island of a plain-walled ring is cut away as it lies. Elements carry as source
// index the index of the pocket feature they were derived from; a corner arc also the index of
// the feature after its corner (attribute pair at 104).
void LeftoverOfLevel(int32_t level, trPockShapes& shapes, double distance, double stock_distance, CPathRgn& target);
// A closed shape (outer flag as given) in region of the reader's elements from its position to
// its end; every motion element takes the reader's index as its source index.
void CopyShapeWithSourceIds(CLoopReader& reader, bool outer, CPathRgn& region);
// Appends source's shapes to target (reversed where the directions differ; target takes source
// whole when it is empty); nothing when source has no shape or holds an island.
void AppendHoleFreeRegion(CPathRgn& source, CPathRgn& target);

// A inside B (or crossing it, which answers value); undecided answers value too.
bool InsideOrCrossing(CLoopReader& a, CLoopReader& b, const CBox3d* a_box, const CBox3d* b_box, bool value);
bool InsideOrCrossingBoxed(CLoopReader& a, CLoopReader& b);
