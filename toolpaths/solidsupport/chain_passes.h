#pragma once
// The chain-driven writer of the solid-based runs: every straight segment of a chain of points is
// handed to the surfacing engine as a drive line, the cuts it returns are joined to what was
// written before, and stretches where the engine finds nothing are filled with the chain's source
// elements at the floor level. Also the small routines of that writer: one-segment cuts, box
// clipping, gap filling and appending with a link.
#include <cstdint>

#include "platform/vecmat.h"
#include "toolpaths/solidsupport/point_lists.h"

class CFeature;
class CPath;
class SurfaceModel;
class TessellationSet;
struct SurfaceParams;
struct VSPathSet;
struct trOpInfo;

// What a chain run writes from and to.
struct ChainPassContext {
  CPath* source = nullptr;     // the source elements; chain tags index into it (clipped in place)
  CPath* output = nullptr;     // the toolpath being written
  uint8_t useStartPoint = 0;   // the engine is given each segment's start
  uint8_t limitToBox = 0;      // clip the segments to the params box
};

// An XY rectangle.
struct ChainClipBox {
  double minX = 0, minY = 0;
  double maxX = 0, maxY = 0;
};

// The results of ClipSegmentToBox.
enum : int32_t {
  kClipInside = 1,
  kClipBeyond = 2,
  kClipEntering = 3,
  kClipLeaving = 4,
  kClipThrough = 5,
};

// The chains driven over the faces into ctx.output. The params' cut angle and box change per
// segment; the whole record is restored before it returns, on success and on error. 0, or the
// engine's code (what was written stays).
int16_t RunChainPasses(PassChainList& chains, TessellationSet& tessel, SurfaceParams& params,
                       const SurfaceModel& model, const ChainPassContext& ctx, const trOpInfo& info,
                       int32_t tool);

// The engine's cuts of the drive line start -> end into the cut set; params are restored after.
int16_t ComputeDriveLineCuts(const TPt3d& start, const TPt3d& end, TessellationSet& tessel,
                             SurfaceParams& params, const SurfaceModel& model, const trOpInfo& info,
                             int32_t tool, VSPathSet& cuts, bool useStart);
// The cuts of start -> end written plain into path, running from the start's side. 0 or the
// engine's code.
int16_t SegmentCutsToPath(CPath& path, const TPt3d& start, const TPt3d& end, TessellationSet& tessel,
                          SurfaceParams& params, const SurfaceModel& model, const ChainPassContext& ctx,
                          const trOpInfo& info, int32_t tool);

// A -> B against the box: kClipInside ... kClipThrough; a2 and b2 the clipped ends.
int32_t ClipSegmentToBox(const TPt3d& a, const TPt3d& b, const ChainClipBox& box, TPt3d& a2, TPt3d& b2);
// Both ends of the element lie beyond one side of the box (1e-10 inside counts as beyond).
bool FeatureBeyondBox(const CFeature& f, const ChainClipBox& box);
// The source elements of chain points first .. last at the floor level, appended with links;
// current is the end of the last one written.
void EmitGapFeatures(const TaggedPointList& chain, int32_t first, int32_t last, CPath& source, CPath& output,
                     bool includeEnd, double floor, TPt3d& current, const ChainClipBox* box,
                     const trOpInfo& info);
// Links the path's last point to f (or enters from above the first time) and appends f.
void AppendWithLink(CPath& path, const CFeature& f, const trOpInfo& info);
// When source element `index` is an arc, its start becomes p moved onto its circle.
void MoveArcStartTo(int32_t index, CPath& source, const TPt3d& p);
