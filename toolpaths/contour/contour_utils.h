#pragma once
// Pieces of the contour code that the other generators share: the region table by Z of an
// operation's toolpath and the pass spans it is built from, the level record list, the
// multi-chain decision and small helpers.
#include <cstdint>
#include <vector>

#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

struct trOpInfo;

// One run of flat cutting moves of a toolpath at one Z; first = -1 while none is pending.
struct PathSpan {
  int32_t first = -1;
  int32_t last = -1;
  double z = 0;
};
// Appends the pending span (when there is one) and empties it.
void FlushPathSpan(PathSpan& pending, std::vector<PathSpan>& spans);

// The spans of flat cutting moves of operation op's toolpath, each at its Z plus the depth
// offset (Z bottom - Z top + depth of each cut for a plain record of several depth cuts, whose
// toolpath holds only its first level), sorted from the top down (stable). Rapids and the entry
// and exit blocks are not spans.
void ListPathZSpans(int16_t op, std::vector<PathSpan>& spans);

// Rebuilds operation op's region table by Z (stored path kind 4): one region per Z level of its
// pass spans, one shape per span. Nothing for an operation whose alternate coordinate system
// differs from its own, a rotary-positioned one, one whose spring passes are expanded or one
// without spans.
void BuildOpZRegions(int16_t op);

// The record's rotary positioning applies: to the operation's own coordinate system, or (for a
// process record) to the current operation coordinate system.
bool IsOpRotaryPositioned(int16_t op);
bool IsProcessRotaryPositioned(const trOpInfo& info);

// Every shape of every region of set rewritten so that each feature carries its position in the
// old path as its stamped index; the new set replaces the old one.
struct CRgnContainer;
void RestampRegionSet(CRgnContainer*& set);
// The region's shape record i; null outside.
class CPathRgn;
struct CPathShape;
CPathShape* ShapeRecordAt(CPathRgn& region, int32_t i);

// Levels the face-section engine returns: Z and flags.
struct LevelRecord {
  double z = 0;
  int16_t flags = 0;
};
class LevelRecordList {
 public:
  explicit LevelRecordList(int32_t initialCapacity = 8) : initial_(initialCapacity > 0 ? initialCapacity : 1) {}
  // Opens count records at position (clamped to the list), shifting the tail up; they are zero
  // unless source is given, then copied from it. The capacity doubles from the initial one until
  // it fits.
  void Insert(int32_t position, int32_t count, const LevelRecord* source = nullptr);
  int32_t count() const { return int32_t(records_.size()); }
  int32_t capacity() const { return capacity_; }
  LevelRecord& operator[](int32_t i) { return records_[size_t(i)]; }

 private:
  std::vector<LevelRecord> records_;
  int32_t capacity_ = 0;
  int32_t initial_;
};

// The 2-D cross product of a and b within tolerance and their dot product positive.
bool IsSameDirection2D(const TPt3d& a, const TPt3d& b, double tolerance);
inline bool IsKindOne(int32_t value) { return value == 1; }

// Every operation's toolpath and its kind-6 path deleted, and its list status set to 1.
void DiscardOpPaths(const std::vector<int16_t>& ops);


// The shapes selected in the current geometry selection, closed or open.
int32_t CountSelectedShapes();
// The contour list cuts its chains as several chains: the list class is mill contour, two or
// more shapes are selected, and no solid entity selection overrides it.
bool UseMultiChainContour(const trOpInfo* record);
