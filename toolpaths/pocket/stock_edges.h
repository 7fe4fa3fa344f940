#pragma once
// The stock-edge tests of the pass builders. They belong to the stock edge stage; until it lands
// each gives its neutral answer (see docs/pending.md).
#include <cstdint>
#include <set>

class trPockShapes;

// A closed first-ring pass needs its exit written at its start. Now: false.
bool NeedsExitAtStart(int32_t region, trPockShapes& set);

struct trOpInfo;

// A closed region whose start must leave room for an exit over the wall allowance: mode a is 1
// (the first ring), its chosen parent is not material only, the record has a wall allowance and,
// with check_exit, the exit is not written at its start anyway.
bool NeedsAllowanceExit(int32_t i, trPockShapes& set, int32_t a, const trOpInfo& info, bool check_exit);

// For the regions in order and their child transitions in order: the first child that is done
// and belongs to a pass record other than its region's gives that record. False (out -1) when
// none does.
bool FindForeignPassRecord(trPockShapes& set, const std::set<int32_t>& regions, int32_t& out);

class CFeature;
class CleanupRegionSet;
struct CleanupRef;
struct TPt3d;

// The entry's leftover loop reaches F: the point of F nearest the loop's reference point (its
// first point, or its second when the loop starts with no corner arc and runs away from F there)
// lies within the cleanup distance and the tolerance of it; out is that point.
bool CornerWithinReach(const CleanupRef& entry, CleanupRegionSet& set, const CFeature& F, TPt3d& out);
// Something else happens on F (feature v of region i): a transition of i sits on it, or another
// leftover loop under v (not skip's) reaches it.
bool TouchesCorner(int32_t v, const CFeature& F, int32_t i, trPockShapes& set, CleanupRegionSet* cleanup,
                   const CleanupRef* skip);
