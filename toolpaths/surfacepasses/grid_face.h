#pragma once
// The grid form of a spline face that the point-grid walks read: merged knot records, trim loops
// normalised to the unit square with a header record before each loop's points, and the
// crossings of iso-parameter lines with those loops.
#include <cstdint>
#include <vector>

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
// Every loop of records made to run counter-clockwise in (u, v): a clockwise one has its points
// (not its header) reversed. False, with records unchanged, when a header's count runs past the end.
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
