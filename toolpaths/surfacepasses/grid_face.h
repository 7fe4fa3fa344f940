#pragma once
// The grid form of a spline face that the point-grid walks read: merged knot records, trim loops
// normalised to the unit square with a header record before each loop's points, and the
// crossings of iso-parameter lines with those loops.
#include <cstdint>
#include <vector>

#include "geometry/bezier.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"
#include "solids/modeller/net_surface.h"
#include "toolpaths/solidsupport/blend_tables.h"

struct trOpInfo;

// One record of a trim-loop handle: a point (u, v), or, at the start of a loop, the loop header
// (a 16-bit point count, then the 32-bit walk-use counter, in the first bytes of the record).
struct GridLoopRecord {
  double u = 0;
  double v = 0;
};
static_assert(sizeof(GridLoopRecord) == 16);

GridLoopRecord MakeLoopHeader(uint16_t pointCount);
uint16_t LoopPointCount(const GridLoopRecord& h);
uint32_t LoopUseCount(const GridLoopRecord& h);
// The header's point count += a, wrapping in 16 bits.
void AddLoopPointCount(GridLoopRecord& h, int32_t a);
// The header's walk-use counter += a, wrapping in 32 bits.
void AddLoopUseCount(GridLoopRecord& h, int32_t a);

// A distinct knot and how many times it occurs.
struct GridKnot {
  double value = 0;
  double multiplicity = 0;
};
// Knots within 1e-7 of the knot range of the previous one raise its multiplicity.
std::vector<GridKnot> MergeGridKnots(const std::vector<double>& knots);

struct GridUV {
  double u = 0;
  double v = 0;
};
// Appends one loop to records: a header, then the points normalised by the knot ranges, skipping
// a point within 5e-5 of the previous one, closed by the first point again when the last one is
// more than 1e-6 from it. Answers the number of records appended (header included); a degenerate
// knot range or an empty loop appends nothing and answers 0; a loop of more points than the
// header's count holds appends nothing and answers -1.
int32_t AppendGridLoop(const std::vector<GridUV>& loop, double umin, double umax, double vmin,
                       double vmax, std::vector<GridLoopRecord>& records);
// Every loop of records made to run counter-clockwise in (u, v), as the loop reader's direction
// test finds it: a clockwise one has its points (not its header) reversed, one the test cannot
// decide is kept. False, with records unchanged, when a header's count runs past the end.
bool OrientGridLoops(std::vector<GridLoopRecord>& records, int32_t loopCount);

// The crossing of the lines through p-pEnd and q-qEnd: 0 when they are parallel within tol (sine
// of the angle), otherwise 1 with the point on the first line in out.
int IntersectLines2D(const GridUV& p, const GridUV& pEnd, const GridUV& q, const GridUV& qEnd,
                     double tol, GridUV& out);

// What the crossing walk keeps over the segments of one loop.
struct IsoCrossingState {
  bool firstSeen = false;
  bool firstStartedOnLine = false;
  int firstEndSide = 0;
  bool prevEndedOnLine = false;
  int prevStartSide = 0;
};

// The iso line: alongV set means the line has v = value (the crossings are u values); otherwise
// u = value (the crossings are v values).
struct IsoLine {
  bool alongV = false;
  double value = 0;
  bool descending = false;  // the crossing list's order
  bool recordRuns = false;  // a segment that runs along the line records both its ends
};

// One loop segment a-b against the iso line; lastSegment is the loop's closing segment. Values
// are inserted in order into crossings.
void AddIsoCrossing(const GridUV& a, const GridUV& b, bool lastSegment, const IsoLine& line,
                    IsoCrossingState& state, std::vector<double>& crossings);

// ---- The face set-up: the grid form of one face, its start corner, the road's run state --------

// One face in the grid form the walks read.
struct GridFace {
  GridDescriptor descriptor;
  std::vector<GridKnot> uKnots, vKnots;  // distinct knots, ascending
  std::vector<Ctrl> net;                 // operation CS, part units; the spline record's order
  std::vector<GridLoopRecord> loops;     // normalised trim loops, each after its header
  int32_t loopCount = 0;
  int32_t loopPointCount = 0;  // records of the loops, headers included
  CBiId surface;               // the sheet of the net (SetupNetSurface); 0 when it could not be made

  GridFace() = default;
  GridFace(const GridFace&) = delete;
  GridFace& operator=(const GridFace&) = delete;
  ~GridFace() { ReleaseSurface(); }
  void ReleaseSurface();
};

// The grid form of a spline record of the solid: the net moved from the solid's modeller frame
// into the current operation CS, the knots merged, the net's sheet set up and the trim loops
// normalised (each loop of the record, its curves one after the other). False, with the face
// left empty, when the record's counts and arrays disagree or a loop has more points than a
// header counts.
bool BuildGridFace(const BlendSplineFace& record, int32_t solid, GridFace& face);

// A corner candidate: a net corner with the direction of its iso curve.
struct GridCorner {
  TPt3d position;
  TPt3d direction;  // unit
  uint8_t valid = 0;  // the iso curve is not degenerate
  double u = 0, v = 0;
};

// Sorts the eight candidates by height in place and picks the two between which the passes
// start: low first, the lowest and the first of the next three distinct from it (else 1);
// otherwise the highest and the first of 6, 5, 4 distinct from it (else 6). Distinct: more than
// the part tolerance apart in x or y, and a different (u, v).
void ChooseGridCorner(GridCorner candidates[8], bool lowFirst, int16_t& first, int16_t& second);

// What the point-grid road keeps over its faces: the blend-face tables, the corner candidates of
// the face set up last (for the next face to join), and the face's u spans for the grid writer.
struct GridRoadRun {
  BlendFaceTables tables;
  GridCorner saved[8];
  bool haveSaved = false;
  int32_t uSpanFirst = 0, uSpanLast = 0;

  GridRoadRun() = default;
  GridRoadRun(const GridRoadRun&) = delete;
  GridRoadRun& operator=(const GridRoadRun&) = delete;
  ~GridRoadRun() { FreeBlendFaceTables(tables); }
};

// Where the passes of a face start.
struct GridStart {
  double u = 0, v = 0, uMirror = 1, vMirror = 1;
};

// The start corner and pass direction of a face (direction: 0 along u, 1 along v; in/out).
// The first face (previousFaces 0) takes its direction from the pass style and the iso lengths;
// a later face keeps the direction given, flipped when the nearest pair of its candidates and the
// previous face's runs across (|dot| below 0.25). The candidates are kept for the next face
// unless this is the last. False when the face has no net.
bool ChooseGridStart(GridRoadRun& run, const GridFace& face, const trOpInfo& info, double uLength, double vLength,
                     GridStart& out, int32_t& direction, int32_t previousFaces, bool lastFace);
