#pragma once
// The pass of one cutting plane: the upper envelope of the plane's cut items, walked from left
// to right (growing u). The walk switches from item to item where another item rises above the
// current one, steps vertically where one item ends and the next begins, and writes the pieces
// it follows, with vertical link lines (face index -2), into a plane path of the run's path set.
// Two filters then bridge narrow dips and merge short segments.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/plane_paths.h"

struct IntervalNode;
struct SurfaceParams;

// What the walk carries from piece to piece; each plane's first piece sets it afresh.
struct VSWalkState {
  TPt3d prevEnd{0, 0, 0};
  int32_t face = 0;
  uint32_t lowByte = 0;
  uint32_t kind = 0;  // bits 8-9
  bool continuation = false;
  bool endedEarly = false;  // the previous piece ended before its item's end
};

// One surfacing run's working state: the walk state and the current cut list, the item table
// the interval tree's queries read. RunPlaneBatches and RunSinglePlane own one for their run.
struct VSCutRun {
  VSWalkState walk;
  const VSCutList* currentCuts = nullptr;
  double cornerRadius = 0;  // drawing lowers the pieces by it
};

using SurfaceStopProc = bool (*)();

// 0, -5256 (stopped), -5263 (the crossing array cannot grow); a filter's status otherwise.
int16_t TraceCutEnvelope(VSCutRun& run, VSPathSet* set, VSCutList* list, SurfaceStopProc stop);
// The same walk over an unsorted list whose items are filed in the tree; also -5262 when the
// query list cannot be had.
int16_t TraceCutEnvelopeIndexed(VSCutRun& run, VSPathSet* set, VSCutList* list, IntervalNode* tree,
                                SurfaceStopProc stop);

// Attribute word bits of a piece.
inline uint32_t PieceKindBits(uint32_t attr) { return (attr >> 8) & 3; }
inline bool IsHeldPiece(uint32_t attr) { return (attr & 0xFF) == 3 && PieceKindBits(attr) == 3; }
uint32_t FeatureAttr(const CFeature& f);
// A LINE between two plane points with the face index and attribute word.
CFeature MakeLinkLine(const TPt3d& a, const TPt3d& b, int32_t face, uint32_t attr);
int32_t FeatureFace(const CFeature& f);

CFeature& CutPieceFeature(int32_t curveFlag, int32_t axisFlag, const VSCutItem& item, CFeature& f);
// Appends the part [t0, t1] of the piece f (parameters of its chord) to the plane. Without a run
// path the piece goes into the plane's temporary path at once, after a vertical link when it
// starts within the link tolerance in u of the previous piece's end but at another height. In
// curve mode it joins the plane's run of curve pieces while it continues that run (same face and
// run code, meeting the previous piece smoothly); at a break the run is fitted into one element
// and written first. The walk state follows every piece.
void AppendCutPiece(VSCutRun& run, VSPlanePath* plane, CFeature f, double t0, double t1, CPath& path);
// One element for a run of curve pieces, in out: a LINE from the run's first to its last point
// when the whole run is straight within 0.9 x tolerance, else an interpolating spline through
// samples of the run at equal arc-length steps (the step from the tool's radius and the
// tolerance), with the run's end points and end tangents. Face index and attribute word from the
// run's first long unmarked element. False when the run is empty or no spline can be made.
bool FitRunCurve(CPath& runPath, int16_t tool, double tolerance, CFeature& out);
// The arc-length step of those samples: twice the larger of the smallest length and the half
// chord of the tool's circle (radius from the tool number) that stands a tenth of the tolerance
// off the circle.
double RunSampleStep(int16_t tool, double tolerance);
// Curve mode: writes the plane's run (fitted, after a vertical link) into the temporary path and
// empties it. Nothing without a run path or with an empty run.
void FlushPlaneRun(VSCutRun& run, VSPlanePath* plane, CPath& path);
// The attribute word of a link between the lower-side and upper-side elements (by their heights
// at the joint), by the surfacing mode.
uint32_t LinkKind(const CFeature& p, const CFeature& q);
// A vertical link from the path's last point to f's start when they lie within the link
// tolerance in u and more than 1e-10 apart in height. True when one was added. With a plane the
// link tolerance is its own tolerance / 100.
bool AddLinkLine(CPath& path, const CFeature& f, VSPlanePath* plane);
// False in modes 0, 4, 5 and 10.
bool PostFiltersApply();
// Replaces each dip narrower than the link tolerance between a descending and the next ascending
// link by one line (noting -5277).
void BridgeShallowDips(VSPlanePath* plane, CPath& path);
// Always 0.
int16_t MergeShortSegments(VSPlanePath* plane, CPath& path);

// Drawing while computing: the element in part coordinates (u along the plane's line, the
// height lowered by the corner radius), through the geometry window's element drawing.
void DrawPlaneElement(const CFeature& f, const double* planePoint, const double* lineDirection,
                      double cornerRadius, int colour);
void DrawCutItems(const VSCutList& list, double cornerRadius);
void DrawPlanePath(const VSPlanePath& plane, double cornerRadius);
// The pen colour of a piece: 1 held, 4 kind 2, 0 otherwise.
int PieceColour(uint32_t attr);
