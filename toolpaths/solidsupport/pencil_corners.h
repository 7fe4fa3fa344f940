#pragma once
// The corner points of a pencil run: where a cut profile of the surfacing engine turns up sharply
// the cutter sits in a valley between faces. Every profile of a cut set is walked and its corner
// points kept per cut piece, in that piece's line coordinates, for the linking into chains.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "platform/types.h"
#include "platform/vecmat.h"

class SurfaceModel;
struct SurfaceParams;
struct VSPathSet;
struct VSPlanePath;

// One corner point of a profile: distance along the cut line and height of the tool's reference
// point. The linking clears the flags as it uses the point: start-free for the walk that writes
// a chain, end-free for the walk that finds its start.
struct CornerPoint {
  double distance = 0;
  double height = 0;
  uint8_t startFree = 1;
  uint8_t endFree = 1;
};

// The corner points of one cut piece with the piece's line (XY origin and unit direction).
struct CornerLine {
  int32_t count = 0;
  double originX = 0, originY = 0;
  double dirX = 0, dirY = 0;
  Handle points = nullptr;  // CornerPoint records, grown 16 at a time
};

// One entry per cut piece of a set.
struct CornerCut {
  double zOffset = 0;    // the tool's corner radius
  int32_t cutCount = 0;  // pieces in the set
  Handle line = nullptr;  // one CornerLine, none until the piece is walked
};

// The corner points of one cut direction: a handle of CornerCut entries in the cut set's order.
struct CornerPointSet {
  Handle cuts = nullptr;

  int32_t Count() const;  // entries (0 without a handle)
  CornerCut& Cut(int32_t i) const;
  CornerLine* Line(int32_t i) const;  // null when the piece has none
  CornerPoint& Point(int32_t line, int32_t j) const;
  // In part space: origin + distance x direction in X and Y, height - Z offset in Z.
  TPt3d PointAt(int32_t line, int32_t j) const;
};

// Contact kinds from the attribute word the engine writes on every profile element: 1 drive,
// 2 check or fixture, 3 stock face; 4 the held piece (low byte 3 and kind bits 3).
int32_t ContactKind(const CFeature& f);

// The cosine of the turn from the previous profile segment into the next one (start to end of
// each, profile X and Y), or 3.4e38 when the profile turns down or runs straight on.
double CornerCosine(const CFeature& previous, const CFeature& next);

// Lengthens the two segments at the joint before feature k of the piece to length L each along
// the profile, where the neighbouring features are shorter: next's end becomes the point at L
// from feature k's start (the face of the feature it lies in), previous's start the point at L
// back from feature k - 1's end. False, with both unchanged, when neither walk went past its
// first feature.
bool ExtendCornerSegments(VSPathSet& set, const VSPlanePath& piece, int32_t k, double L, CFeature& previous,
                          CFeature& next);

// The face of part-list entry index carries mark 1 in the process's face list. False for a
// negative index, a solid outside the current group or a face the list does not hold.
bool FaceHasMarkOne(int32_t index, const SurfaceModel& model);
// Two part-list faces meet along an edge that the process's list holds; true when either index
// is negative, false for invalid or different solids.
bool FacesShareEdge(int32_t a, int32_t b, const SurfaceModel& model);

// Walks every piece of the cut set and keeps its corner points (corner angle in degrees; L the
// extension length of ExtendCornerSegments; the mode from params). out is allocated here, one
// entry per piece. 0, or -5256 when the user stops the run (what was made stays for the caller
// to free); -5262 when memory runs out.
int16_t CornerPointsFromCuts(VSPathSet& set, double cornerAngle, double L, CornerPointSet& out,
                             const SurfaceParams& params, const SurfaceModel& model);
// The entries of n pieces (Z offset and count set, no lines); false when memory runs out.
bool AllocCornerPointSet(CornerPointSet& set, int32_t n, double zOffset);
// Piece i's line, made empty with the given origin and direction (replacing any it had); null
// when memory runs out.
CornerLine* MakeCornerLine(CornerPointSet& set, int32_t i, double originX, double originY, double dirX,
                           double dirY);
// Appends a point with both flags set; false when memory runs out.
bool AddCornerPoint(CornerLine& line, double distance, double height);
// Frees every line's points, every line and the entries; the handle becomes none.
void FreeCornerPointSet(CornerPointSet& set);
