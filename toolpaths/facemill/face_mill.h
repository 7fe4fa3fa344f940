#pragma once
// Face-mill operations: a face-mill process (a pocket-kind process of the face-mill class)
// becomes one or more operations whose toolpaths sweep passes over planar faces at one or more
// Z levels. The boundaries come from the solids' faces or from the process geometry holder; the
// passes over each boundary are planned in face_passes.h.
#include <cstdint>
#include <vector>

#include "toolpaths/facemill/face_passes.h"

class CPath;
class CPathRgn;
struct CRgnContainer;
struct trOpInfo;

// The boundary widened by w (tool radius + overhang) into a new closed loop in `out`: a stamped
// copy handed to the pocket offset engine. False when no loop was made.
bool WidenFaceBoundary(CPath& boundary, double w, CPath& out);

// The passes over one closed boundary at z, written into opPath through the writer. Nothing is
// written when the stepover plans no pass or the boundary cannot be widened.
void FaceMillBoundary(FaceMoveWriter& writer, int32_t tool, const trOpInfo& info, double z,
                      CPath& boundary, CPath& opPath, bool draw);

// The pass settings of a working record for a tool (radius at height 0 and w = radius + overhang).
FacePassSettings FacePassSettingsOf(const trOpInfo& info, double toolRadius, double radiusAtZero,
                                    double z);

// The shapes of the region that are both used (closed) and outer, in region order; with more
// than one, ordered by the squared distance of each shape's box corner to the start corner of
// the region's box.
void OrderFaceShapes(CPathRgn& region, const trOpInfo& info, std::vector<int32_t>& out);

// The per-boundary routine of the level loop (FaceMillBoundary in operation).
using FaceBoundaryProc = void (*)(FaceMoveWriter& writer, int32_t tool, const trOpInfo& info,
                                  double z, CPath& boundary, CPath& opPath, bool draw);

// One level of a face-mill operation: the Z its face region was built at and the Z it is cut at
// (they differ for a single level, which is cut at the face depth below the top).
struct FaceLevel {
  double regionZ = 0;
  double z = 0;
};

// The level loop over a face region set: for each level its ordered outer shapes, each run
// through proc at the level's Z with a link pending between them; after each level the writer's
// clearance plane is lowered by the face depth.
void FaceMillLevels(FaceMoveWriter& writer, int32_t tool, const trOpInfo& info,
                    const std::vector<FaceLevel>& levels, CRgnContainer* regions, CPath& opPath,
                    bool draw, FaceBoundaryProc proc = FaceMillBoundary);

// Ends the toolpath of operation op written into path (its stored toolpath, open): without
// motion the operation gets status 1 and no toolpath; otherwise the path is stored, the
// operation's toolpath rebuilt and its links added, the first level's entry move put before the
// first cut when firstLevelEntry is set, and the toolpath moved by the bottom stock when
// shiftByStock is set (a single level is cut with the stock already taken off, so it is not
// shifted again).
void FinishFaceMillOp(int16_t op, CPath& path, bool firstLevelEntry, bool shiftByStock);

// Creates the operations of face-mill process p and appends their data slots (slots is emptied
// first). An operation whose toolpath stays empty keeps status 1; when no operation could be
// made at all (and the user did not stop), one empty operation with status 1 is made.
void CreateFaceMillOp(int16_t p, std::vector<int16_t>& slots);
