#pragma once
// Flat profile cells read from loops: lathe inserts, holders and stock outlines lie in a plane
// z = constant and run counter-clockwise, so that the normal (dy, -dx, 0) of a segment with unit
// direction (dx, dy) points outward. These builders make such a cell from any loop reader and
// trim a lathe insert's outline to a convex shape where one notch is all that spoils it.
#include <cstdint>

#include "pathdata/steppers/feat_stepper.h"
#include "tools/profiles/profile_cells.h"

class CLoopReader;

// The arc step table every flat cell builder hands to the arc stepper: an arc takes the step
// count of the first row whose radius limit it does not exceed. The render overrides the counts
// for a round shank while it builds a holder and writes them back afterwards, so the table is
// one process-wide array.
constexpr int kArcStepRows = 11;
ArcSegRow* ArcStepTable();
// The counts of the table as shipped: (0.2, 10), (0.4, 15), ..., (13.0, 90).
void ResetArcStepTable();

// The cell of the loop the reader delivers, at height z. Collinear lines merge into one
// segment, facets of one curve meeting at less than about 15 degrees share an averaged normal,
// other corners are creases, arcs are stepped by ArcStepTable. With `tagging`, each vertex takes
// the entity slot of the feature that leaves it. A loop whose ends meet (within 5e-5) is closed
// and its repeated start dropped.
CellRef MakeCellFromLoop(CLoopReader& reader, bool tagging, double z);

// Keeps only the run of tagged (non-zero) segments, closed by a chord.
void KeepTaggedRun(ProfileCell& cell);
// True when the closed counter-clockwise outline may be drawn as one piece: it is convex, or
// became so by cutting away one notch. False leaves it untouched. keepTaggedOnly first keeps
// the tagged run (thread inserts).
bool TrimConcaveNotch(ProfileCell& cell, bool keepTaggedOnly);

// The convex pieces of a closed counter-clockwise cell, each closed and single, its vertices
// creases with the outward normals of their two edges, with the cell's flags. False (out
// untouched) when the cell is convex or too small to split.
bool SplitCellConvex(const ProfileCell& cell, CellList& out);
// Where the segment from p along d first meets the closed cell, as the point's coordinate
// along the unit direction (b, c); false when it misses.
bool CellHitAlong(const ProfileCell& cell, const TPt3d& p, const TPt3d& d, double b, double c, double& t);
