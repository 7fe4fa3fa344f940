#pragma once
// The point-grid road of spline faces: each face's passes are lines of constant parameter walked
// over its control net of Bezier patches, cut at the trim loops, written as tool positions within
// the cut tolerance into one pass path (bracketed per face and per pass by markers), and then
// ordered, oriented and linked into the operation's path.
//
// Everything one run keeps lives in a GridPassRun the caller makes and releases: the blend-face
// tables and corner candidates of the face set-up, the face table of GridFaceRec records in a
// handle (each with its knots, net, loops and pass records in handles of their own), the six work
// buffers, the pass path, the writer state and the normal cache. Handles are locked only while a
// record is addressed.
#include <cstdint>
#include <set>
#include <vector>

#include "geometry/bezier.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/types.h"
#include "platform/vecmat.h"
#include "solids/modeller/net_surface.h"
#include "toolpaths/surfacepasses/grid_face.h"

struct trOpInfo;
class CFeature;

// Status codes of the road.
enum : int16_t { kGridNoSplineFace = -5255, kGridStopped = -5256, kGridNoMemory = -5262 };

// One pass of a face: the feature range in the pass path and the four parameters the pass-end
// marker recorded (the pass's two end parameters and the two of the line it lies on).
struct GridPassRec {
  int32_t first = 0;
  int32_t last = 0;
  double p[4] = {0, 0, 0, 0};
};

// One face of the road.
struct GridFaceRec {
  int16_t passCount = 0;   // passes closed so far; the record at passCount is the open one
  int32_t dirState = 2;    // 2 undecided; the driver sets 0 (reversed) or 1
  Handle passes = nullptr; // GridPassRec
  Handle uKnots = nullptr, vKnots = nullptr;  // Knot
  Handle net = nullptr;    // Ctrl, in the spline record's order (GridNetPoint)
  Handle loops = nullptr;  // GridLoopRecord
  int32_t loopCount = 0;
  int32_t direction = 0;   // 0 passes along u (constant v), 1 along v
  GridDescriptor desc;
};

// What the writers keep from one tool position to the next.
struct GridWriterState {
  double tipRadius = 0, cornerRadius = 0, effCorner = 0, radial = 0;
  bool cornerOffset = false, ball = false;
  TPt3d normalOffset, horizontalOffset;
  bool uAscending = true, vAscending = true, rational = false;
  int uSpan0 = 0, uSpan1 = 0, vSpan0 = 0, vSpan1 = 0;
  int sideSign = 0;  // 0 until SetGridSide: positions are surface points
  bool normalFailure = false;
  // The chord being written: its ends (tool positions) and unit normals.
  TPt3d s0, s1, n0, n1;
  int depth = 0;
  int depthOffset = 0;
  bool writtenAnything = false;
  TPt3d lastEnd;  // before the corner lowering
  bool gapMode = false, connectPending = false;
  double pending[4] = {0, 0, 0, 0};
  bool chainStart = true, firstPiece = true;
  int32_t patchBase = 0;
  // The iso piece being subdivided on the surface: its chord on the surface.
  TPt3d curveStart, curveEnd, curveEndTangent;
};

// Normals of the iso piece being written at its parameters k / 5, and the last one taken.
struct GridNormalCache {
  TPt3d entries[6];
  TPt3d reference;
  bool referenceSet = false;
  bool on = false;  // positions are oriented by the entries
};

struct GridPassRun {
  GridRoadRun road;
  Handle faces = nullptr;  // GridFaceRec
  int32_t faceCount = 0;
  int32_t current = -1;
  Handle work[6] = {};     // Ctrl records: 0-2 sized by the u point count + 1, 3-5 by v
  CPath passPath;          // temporary
  GridWriterState w;
  GridNormalCache cache;
  bool verticalNormals = false;
  double tol2 = 0;
  const trOpInfo* info = nullptr;
  bool outOfMemory = false;

  GridPassRun() = default;
  GridPassRun(const GridPassRun&) = delete;
  GridPassRun& operator=(const GridPassRun&) = delete;
  ~GridPassRun() { Release(); }
  // The face table of faceCount empty records, the work buffers and the pass path. False (all
  // released) when a handle cannot be had.
  bool Begin(int32_t faceCountWanted);
  void Release();
  // Face f copied out (false when there is none); written back.
  bool Face(int32_t f, GridFaceRec& out) const;
  void PutFace(int32_t f, const GridFaceRec& rec);
  bool Pass(int32_t f, int32_t k, GridPassRec& out) const;
};

// A handle held locked for a scope (a null handle holds nothing).
struct GridLockedHandle {
  explicit GridLockedHandle(Handle h) : h_(h) {
    if (h_) HLock(h_);
  }
  ~GridLockedHandle() {
    if (h_) HUnlock(h_);
  }
  GridLockedHandle(const GridLockedHandle&) = delete;
  GridLockedHandle& operator=(const GridLockedHandle&) = delete;
  template <class T>
  T* get() const {
    return h_ ? reinterpret_cast<T*>(*h_) : nullptr;
  }
  Handle h_;
};

// The record of the run's current face.
GridFaceRec CurrentGridFace(const GridPassRun& run);

// The cutter's tip and corner radii.
struct GridCutter {
  double tip = 0, corner = 0;
};

// ---- Tables and per-face generation -----------------------------------------------------------

// The passes of every entity of type 1 of the run's blend tables written into the pass path face
// by face. 0, -5255 when no entity is of type 1, -5262 when a handle could not be had (the
// tables and the pass path are then released), -5256 when stopped between faces.
int16_t BuildGridPasses(GridPassRun& run, int32_t faceCount, int32_t tool, const trOpInfo& info,
                        bool (*stopPoll)() = nullptr);
// The net brought to Bezier patches sharing their borders (every inner knot of the degree's
// multiplicity), which the walks address patch by patch; the surface is unchanged. False (face
// unchanged) when the net cannot be converted.
bool GridFaceToBezier(GridFace& face);
// The grid form copied into the handles of the current face record (false on a shortage).
bool LoadGridFace(GridPassRun& run, const GridFace& face);
// One face's walk with the grid the current face record holds; start the face's parameter box.
int16_t RunGridFace(GridPassRun& run, const GridStart& start, const GridCutter& cutter, const trOpInfo& info,
                    int32_t direction, uint8_t orientation);

// The readers of one pass (moves inside RetractStartCT ... RetractEndCT brackets are skipped).
// A face without passes gives a NOTHING feature; a pass without moves the last feature read.
CFeature FirstGridPassFeature(GridPassRun& run, int32_t f, int32_t k);
CFeature LastGridPassFeature(GridPassRun& run, int32_t f, int32_t k);
void CopyGridPassMoves(GridPassRun& run, int32_t f, int32_t k, CPath& out);
int16_t MaxGridPassCount(const GridPassRun& run, int32_t faceCount);
bool IsGridStripClosed(GridPassRun& run, int32_t faceCount, double d);
bool AnyComponentAbove(const TPt3d& v, double limit);

// ---- Net evaluation ----------------------------------------------------------------------------

// value inserted after the equal ones into list[1..count] (list[0] is the caller's), in order.
void InsertSortedParam(double value, int16_t& count, std::vector<double>& list, bool descending);
// The unit tangent of the polygon's curve at t; the zero vector where the curve does not move
// (a pole), so that no normal is made from it.
TPt3d GridCurveTangent(int degree, const Ctrl* q, double t, bool rational);
TPt3d EvalGridCurve(const GridPassRun& run, double t, TPt3d* tangent, int degree, const Ctrl* q);
const Ctrl& PatchPoint(const GridPassRun& run, const GridFaceRec& face, const Ctrl* net, int i, int j);
// Unit tangents of the current patch at local (u, v).
TPt3d GridTangentU(GridPassRun& run, double u, double v);
TPt3d GridTangentV(GridPassRun& run, double u, double v);
bool GridNormalFromTangents(const GridPassRun& run, TPt3d a, TPt3d b, TPt3d& n);
TPt3d GridMeanNormal(GridPassRun& run, double u, double v, double d, bool orient, bool& valid, bool& probed);
void FillGridNormalCache(GridPassRun& run, double t0, double t1, int degree, const Ctrl* q, bool alongU, double s);
// A usable normal near local (u, v) of the current patch by probes widening from 0.005.
bool FindUsableNormal(GridPassRun& run, double u, double v, TPt3d& out, bool upwards);
// The current patch of the current face set to the patch (row, column).
void SetGridPatch(GridPassRun& run, int row, int column);

// ---- Tool positions and writers ----------------------------------------------------------------

GridCutter GridCutterOfTool(int32_t tool);
void SetupGridCutter(GridPassRun& run, const GridCutter& cutter, const trOpInfo& info, double uStart, double vStart,
                     double uEnd, double vEnd);
void SetGridSide(GridPassRun& run, int flag);
// The tool position (corner centre) at local t of the iso piece q at the other parameter s.
TPt3d GridToolPosOnIso(GridPassRun& run, double t, const TPt3d& surfacePoint, const TPt3d& isoTangent,
                       double s, bool alongU, TPt3d& normal);
// The tool position at the face's normalised (u, v).
TPt3d GridToolPosAt(GridPassRun& run, double u, double v, TPt3d& normal, TPt3d* surfacePoint = nullptr);
void SubdivideGridIso(GridPassRun& run, double t0, double t1, double s, bool alongU, int degree, const Ctrl* q);
void SubdivideGridDiagonal(GridPassRun& run, double u0, double v0, double u1, double v1);
// The surface subdivision of an iso piece over [t0, t1] of q, writing through the tool positions.
void SubdivideGridCurve(GridPassRun& run, double t0, double t1, double s, bool alongU, int degree, const Ctrl* q);
void EmitGridSegment(GridPassRun& run);
void AppendGridFeature(GridPassRun& run, CFeature f);
void AppendGridLink(GridPassRun& run, const TPt3d& from, const TPt3d& to);
void WriteGridMarker(GridPassRun& run, int32_t code, double p1 = 0, double p2 = 0, double p3 = 0, double p4 = 0);

// ---- Walks -------------------------------------------------------------------------------------

struct GridExtents {
  double uLength = 0, vLength = 0;
};
GridExtents GridPatchLengths(const GridFaceRec& face);
void WalkGridPasses(GridPassRun& run, int32_t direction);
void WriteIsoPieceU(GridPassRun& run, double v, double u0, double u1);
void WriteIsoPieceV(GridPassRun& run, double u, double v0, double v1);
void WritePatchIsoPiece(GridPassRun& run, int c, double t0, double t1, int row, double s, bool alongU);
// The crossings of the iso line (kind 1: v = t, kind 2: u = t) with the loops, ordered from the
// line's start (descending when reversed).
std::vector<double> IsoLineCrossings(const GridPassRun& run, double t, int kind, bool reversed, int mode);
// The 1-based end point of the first loop segment holding (u, v), the loop's header index in
// cursor; -1 when none does.
int16_t FindLoopSegment(const GridLoopRecord* loops, int32_t loopCount, int32_t& cursor, double u, double v);
void WalkGapAlongLoop(GridPassRun& run, double u0, double v0, double u1, double v1);
void WalkLoopToLineU(GridPassRun& run, double u0, double v0, double u1, double v1, bool markers);
void WalkLoopToLineV(GridPassRun& run, double u0, double v0, double u1, double v1, bool markers);

// ---- Path copies and the driver ----------------------------------------------------------------

void CopyPassPathWithConnects(GridPassRun& run, CPath& source, CPath& target, const trOpInfo& info);
void AppendPathLink(CPath& path, const TPt3d& to, const trOpInfo& info);
void CopyPathWithRapidIn(CPath& source, CPath& target, const trOpInfo& info);
void CopyPathAsLines(CPath& source, CPath& target);
bool FindLastLine(CPath& path, int32_t& index);

bool AreGridFacesConnected(GridPassRun& run, int32_t faceCount, double tol);
bool DecideGridFaceDirection(GridPassRun& run, int32_t cur, bool zigZag, double tol);
void LinkAppendGridPass(GridPassRun& run, CPath& r, CPath& q, const trOpInfo& info, bool alternate, bool rewind,
                        int32_t cur, int32_t prev, int32_t i, bool& written);
void GridSurfaceLink(GridPassRun& run, const TPt3d& from, const TPt3d& to, CPath& out, int32_t face, int32_t i,
                     const trOpInfo& info);
// The passes of all faces ordered, oriented and linked into the operation's path; dropped onto
// the part first when the record asks. 0, or the projection's status (nothing stored then), or
// -5262 when a path could not be had.
int16_t GridPassDriver(GridPassRun& run, int16_t operation, int32_t faceCount, const trOpInfo& info,
                       bool (*stopPoll)(), void (*progressPush)(double), void (*progressPop)());
// The projection the driver calls; tests put another in its place.
using GridProjectFn = int16_t (*)(CPath& passes, const trOpInfo& info, int16_t opNumber,
                                  const std::set<uint32_t>& neighbourFaces, bool (*stopPoll)(),
                                  void (*progressPush)(double), void (*progressPop)());
void SetGridProjection(GridProjectFn fn);  // null: ProjectBlendPasses
