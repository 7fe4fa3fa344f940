#pragma once
// Wall extensions of open passes: where an open pass meets a wall at about a right angle, the
// pass is led out along the neighbouring open wall region, steps over and comes back on a parallel
// copy of that lead, so that the corner between pass and wall is cut. Open-side regions: the loops
// of mixed-wall regions rewritten to start at a wall run with those extensions at every open run.
#include <cstdint>
#include <vector>

class CPath;
class trPockShapes;
struct trLevShapes;

// Cuts p at the point x along it and splices the lead in: l becomes the lead (marked as lead
// features), a step across and the lead moved to the cut point, run back; p keeps what follows
// the cut. Nothing changes when l has no motion or p is not longer than x.
void InsertLeadAtLength(CPath& l, CPath& p, double x);

// What the extensions are given besides the pass and its wall.
struct WallExtensionArgs {
  CPath* reference = nullptr;     // the path the features' sources refer to
  trPockShapes* set = nullptr;    // searched for open regions
  int32_t first = 0, last = -1;   // the regions of set searched
  double gap = 0;                 // a pass whose ends lie within it is closed: no extension
  double lead_length = 0;         // how far along the pass it is rejoined
  double width = 0;               // the tool's cutting radius
  int32_t turn_sense = 0;         // 0: the wall turns left of the pass, 1 right
  int32_t check_turn = 0;         // extend only past a turn of more than 90 degrees that way
};

// Extends pass p where wall w follows it (w's first feature after p's end); the lead goes to l.
void ExtendPassStartAlongWall(CPath& l, CPath& p, CPath& w, const WallExtensionArgs& args);
// Extends pass p where wall w comes before it (w's last feature before p's start).
void ExtendPassEndAlongWall(CPath& l, CPath& p, CPath& w, const WallExtensionArgs& args);

// The loop rewritten in place to start at a wall run, with the wall extensions inserted before and
// after each run of marked features.
void ExtendOpenRuns(CPath& loop, trPockShapes& set, const WallExtensionArgs& args);
// The mixed-wall regions of range get their loops rewritten (ExtendOpenRuns); the set's path and
// region list are replaced by the rewritten ones, its levels kept. A set without a mixed-wall
// region is left as it is.
void RebuildOpenRegionsWith(trPockShapes& set, const trLevShapes& range, int32_t tool, int32_t turn_sense,
                            int32_t check_turn);
// The open-side distance of the extensions: 250 tolerances (the tool radius limited to at most 100
// tolerances and then to at least 250, whatever the radius).
double OpenSideGap(double radius);
