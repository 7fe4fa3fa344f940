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
