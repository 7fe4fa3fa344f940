#include "post/builtins/itr_feed_commands.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "post/builtins/builtin_table.h"
#include "post/flow/post_iterators.h"
#include "post/interp/record_loop.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"

void C_SetSecondTolerance() {
  const double a = StringToDouble(GetRequiredLiteral());
  PostItrFeedValues& v = PostItrFeeds();
  if (a <= 0) {
    v.secondSet = false;
    v.second = 1.0;
    return;
  }
  if (v.secondSet && std::fabs(a - v.second) <= xAccuracy) return;
  v.secondSet = true;
  v.second = a;
  SyncPostItrFeeds();
}

void C_SetUnitScale() {
  const double scale = StringToDouble(GetRequiredLiteral());
  double& unit = PostRun().unitFactor;
  if (std::fabs(scale - unit) <= xAccuracy) return;
  unit = scale;
  // The iterators hold the feeds divided by the unit factor. Going back to a scale of 1 must
  // reach them as well, or they would keep measuring with the previous scale.
  SyncPostItrFeeds();
}

void RegisterItrFeedBuiltins() {
  SetCommandBuiltin(601, &C_SetSecondTolerance);
  SetCommandBuiltin(444, &C_SetUnitScale);
}
