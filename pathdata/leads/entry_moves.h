#pragma once
// Entry moves of a pocket pass: the descent from the entry height T (reference height plus entry
// height) to the pass start P, as a line from a fixed point, a zig-zag ramp or a helix, sized from
// the tool radius and, for the builders that test walls, kept inside the clearance loops of
// rEntryShapes. Elements are appended to the path in cutting order; a builder that cannot make its
// entry writes nothing. The writers of legs and turns stop at a nesting depth of 1024 (result -1,
// nothing written).
#include <cstdint>

#include "pathdata/leads/lead_settings.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
class trPockShapes;
struct trShape;

// The descent to P for the pass on shape. q: the second point of the first cut segment, which
// the open-pocket angle ramp needs (null: that ramp writes nothing).
void EntryMoveBuilder(const EntrySettings& s, const TPt3d& P, const trShape& shape, CPath& path,
                      const TPt3d* q = nullptr);
// One line from the fixed point at P's height to P.
void BuildFixedPointEntry(const EntrySettings& s, const TPt3d& P, CPath& path);
// The entry at the start of a known first element, without wall tests. side 0 turns the helix
// counter-clockwise with its centre left of the element, 1 the other way.
void BuildPassEntry(int32_t side, const CFeature& first, const EntrySettings& s, CPath& path);

// arc: centre, radius, direction, start height (start z) and arrival point (end). Turns of the
// given pitch arriving at the end, the partial turn on top.
int32_t BuildHelixTurns(const CFeature& arc, double pitch, CPath& path);
// line: from the height to descend from down to the arrival point E. d: the ramp direction (z 1,
// XY length the horizontal travel per unit of height). h: the most a leg may change in height.
int32_t BuildRampLegs(const CFeature& line, const TPt3d& d, double h, CPath& path);
// The same, each leg cut back at the clearance loops of rEntryShapes that apply to shape.
int32_t BuildRampLegsClipped(const CFeature& line, const TPt3d& d, double h, const trShape& shape, CPath& path);

// The largest circle up to the arc's radius through the arc's end that stays clear of the walls:
// sets the arc's centre and radius (radius 0 when none fits).
void FitHelixCentre(CFeature& arc, const trShape& shape, double step);
// A free ramp direction at P for legs of height h, in ramp-direction form.
void FindRampDirection(const EntrySettings& s, const TPt3d& P, const trShape& shape, double h, TPt3d& out);
// The second point of the first cut that the open-pocket angle ramp runs along: the end of the
// feature of shape's loop (in set) that holds P, its nearest position. False when P lies on no
// feature of the loop (farther than xAccuracy from it).
bool OpenRampSecondPoint(trPockShapes& set, int32_t shape, const TPt3d& P, TPt3d& Q);
// v in ramp-direction form for slope s: z 1, XY length 1/s ((1/s, 0) for a null v).
TPt3d RampDirection(const TPt3d& v, double slope);

// The same with the entry settings of a pocket record and its tool (PocketEngineHooks).
struct trOpInfo;
void EntryMoveBuilder(const trOpInfo& info, const TPt3d& P, const trShape& shape, int32_t tool, CPath& path,
                      const TPt3d* q = nullptr);
void BuildPassEntry(int32_t side, const CFeature& first, const trOpInfo& info, int32_t tool, CPath& path);
// The settings the hooks give for the record; the neutral ones without a hook.
EntrySettings EntrySettingsOf(const trOpInfo& info, int32_t tool);
