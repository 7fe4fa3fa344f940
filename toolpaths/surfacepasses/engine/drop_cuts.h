#pragma once
// Cuts along a vertical plane: the chords along which the dropped cutter rides the mesh.
//
// Positions u are measured from the plane's point along d = (-n.y, n.x, 0) (n the plane's
// normal, made unit in plan); heights are corner-centre heights. The line is sampled over the
// stretch where it meets the face's box grown by the cutter radius; an interval is split while
// the drop at its middle lies farther than the chordal tolerance from its chord, down to a
// hundredth of the tolerance; where contact starts or ends the place is found by bisection to
// the same length and the run ends there. The cutter never gouges at the kept points: every
// chord end is an exact drop.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"

namespace SurfEngine {

struct CutPoint {
  double u = 0;
  double height = 0;      // corner-centre height
  TPt3d contact;
  TPt3d normal{0, 0, 1};  // contact normal, unit, Z >= 0
  uint32_t triangle = 0;  // the triangle touched
};

// One straight cut; consecutive chords of one run share their end points.
struct CutChord {
  CutPoint start, end;
};

struct CutLine {
  TPt3d point;
  TPt3d normal;             // plan part used; it must not be vertical
  double chordTol = 0.01;   // above 0
  // First sampling step; 0: a quarter of the cutter radius, or for a point (R = 0), which has no
  // size to sample by, half the index's bucket size: about one triangle per interval, whose
  // splitting then finds the kinks of the facets it crosses.
  double step = 0;
  // Only the chords that may reach into (lo, hi) are wanted. The line is sampled on the same
  // grid as without the range, and only the grid intervals that meet the range are worked: the
  // chords given are exactly those of the whole line's run there, in the same order. A NaN
  // bound leaves the whole line.
  double lo = -INFINITY, hi = INFINITY;
};

// False (and no chords) when the index, line or tool is unusable: an index of an invalid mesh,
// a vertical or zero normal, a chordal tolerance not above 0, a negative step (0 picks the
// default), an invalid tool. A line that misses the box grown by R gives true and no chords.
// Chords run with rising u.
bool CutsAlongLine(const DropIndex& index, const DropTool& tool, const CutLine& line,
                   const CBox3d& faceBox, std::vector<CutChord>& chords);

}  // namespace SurfEngine
