#pragma once
// The passes of one Z level of a pocket: the level record (the part's tolerance, the stepover as
// a length), the one-operation-per-shape policy, mixed shapes split, shapes re-derived from the
// solid section for a selection machined as it lies, the link routing context, and the pass
// step that appends the level's pass records.
#include <cstdint>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/pass_records.h"

class CPath;
class CPathRgn;

// single_level: the records' island footprints are computed for this level (the footprint flag
// is set for the pass step and restored afterwards). Returns slots, emptied first. With kept,
// the region set of the pass step (which the new records' region indices name) is handed out.
std::vector<int16_t>& GeneratePocketLevel(CPath& level_path, trPassList& list, const trShapeList& shapes,
                                          CPathRgn* cleanup, int16_t process, bool solid_selection,
                                          bool single_level, std::vector<int16_t>& slots,
                                          trPockShapes* kept = nullptr);

// The split share of the tool diameter after mixed shapes were split: when 2.5 x tolerance
// exceeds radius x (1 - 2 share) it becomes min(0.499, (radius - 2.5 x tolerance) / (2 radius)),
// and never less than 0.
double SplitToolShare(double share, double radius, double tolerance);
