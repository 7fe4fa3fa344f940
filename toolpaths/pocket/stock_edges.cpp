#include "toolpaths/pocket/stock_edges.h"

bool NeedsExitAtStart(int32_t, trPockShapes&) { return false; }

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/transition_walk.h"

bool NeedsAllowanceExit(int32_t i, trPockShapes& set, int32_t a, const trOpInfo& info, bool check_exit) {
  if (a != 1 || !set.valid_shape(i) || set.shape(i).piece) return false;
  if (ChosenParentIsClass1(i, set) || !HasWallAllowance(info)) return false;
  return !check_exit || !NeedsExitAtStart(i, set);
}

bool FindForeignPassRecord(trPockShapes& set, const std::set<int32_t>& regions, int32_t& out) {
  out = -1;
  for (const int32_t i : regions) {
    if (!set.valid_shape(i)) continue;
    const trShape& r = set.shape(i);
    for (const trTransition& t : r.children) {
      if (!set.valid_shape(t.shape)) continue;
      const trShape& c = set.shape(t.shape);
      if (c.done && c.pass_record >= 0 && c.pass_record != r.pass_record) {
        out = c.pass_record;
        return true;
      }
    }
  }
  return false;
}
